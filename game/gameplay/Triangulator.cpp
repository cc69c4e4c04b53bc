/*
 * Cuts a polygon outline into triangles by ear clipping. process takes the winding from area, then
 * walks a shrinking list of corner indices and asks snip whether the corner at hand can be cut
 * off. snip in turn uses insideTriangle to refuse a triangle that holds another remaining corner.
 * The work is done on indices, so the contour stays as it was.
 */
#include "gameplay/Triangulator.h"

using tern::Vec2;

float Triangulator::area(const std::vector<Vec2>& contour)
{
    // Shoelace sum: p trails q by one and starts at the last corner, so the closing edge counts
    // too. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 0 + 1 + 1 = 2, halved to 1.
    const int n = static_cast<int>(contour.size());
    float sum = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++)
        sum += contour[p].x * contour[q].y - contour[q].x * contour[p].y;
    return sum * 0.5f;
}

bool Triangulator::insideTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p)
{
    const float acrossB = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float bcrossC = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    const float ccrossA = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return acrossB >= 0.0f && bcrossC >= 0.0f && ccrossA >= 0.0f;
}

bool Triangulator::snip(const std::vector<Vec2>& contour, int u, int v, int w, int n, const std::vector<int>& V)
{
    const Vec2& a = contour[V[u]];
    const Vec2& b = contour[V[v]];
    const Vec2& c = contour[V[w]];
    // Reflex, straight and needle corners are no ears.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 1e-10f) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (insideTriangle(a, b, c, contour[V[p]])) return false;
    }
    return true;
}

bool Triangulator::process(const std::vector<Vec2>& contour, std::vector<Vec2>& result)
{
    const int n = static_cast<int>(contour.size());
    if (n < 3) return false;
    // The corner list is reused from call to call (the terrain window is
    // triangulated again as it scrolls; main thread only).
    static std::vector<int> V;
    V.assign(static_cast<size_t>(n), 0);
    // snip and insideTriangle expect counter-clockwise corners, so a clockwise contour is listed
    // backwards.
    const bool counterClockwise = area(contour) > 0.0f;
    for (int i = 0; i < n; ++i)
        V[i] = counterClockwise ? i : n - 1 - i;

    int nv = n;
    int allowance = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (allowance-- <= 0) return false; // no ear in 2n tries: not a simple polygon
        int u = v < nv ? v : 0;
        v = u + 1 < nv ? u + 1 : 0;
        const int w = v + 1 < nv ? v + 1 : 0;
        if (snip(contour, u, v, w, nv, V)) {
            result.push_back(contour[V[u]]);
            result.push_back(contour[V[v]]);
            result.push_back(contour[V[w]]);
            // v now indexes the old w, where the next try starts. With corners 0 1 2 3 the first
            // try cuts 3 0 1, leaving 1 2 3 as the last triangle.
            V.erase(V.begin() + v);
            --nv;
            allowance = 2 * nv;
        }
    }
    return true;
}
