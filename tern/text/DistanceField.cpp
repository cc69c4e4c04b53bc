// Signed distance maps of glyph coverage images, by the anti-aliased
// Euclidean distance transform (edtaa3) of Gustavson and Strand.
#include <cmath>
#include <vector>

#include "tern/text/FontFreeType.h"

namespace tern {

namespace {

constexpr double kSqrt2 = 1.4142136;
// Stands for "no edge found yet"; it exceeds any distance inside a glyph image.
constexpr double kFar = 1000000.0;

// Normalised gradient of the coverage at each interior edge pixel.
void computegradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    // The outermost rows and columns are left out because the 3x3 filter reads all eight
    // neighbours. Pixels not written here keep what the caller put in gx and gy, which is zero.
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (img[k] > 0.0 && img[k] < 1.0) {
                gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + kSqrt2 * img[k + 1] +
                    img[k + w + 1];
                gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + kSqrt2 * img[k + w] +
                    img[k + w + 1];
                const double len = std::sqrt(gx[k] * gx[k] + gy[k] * gy[k]);
                if (len > 0.0) {
                    gx[k] /= len;
                    gy[k] /= len;
                }
            }
        }
    }
}

// Distance from a pixel centre to the edge of a straight boundary with
// coverage a and normal (gx, gy).
double edgedf(double gx, double gy, double a)
{
    // With an axis-aligned normal, or no gradient at all, the covered part is a plain strip, so
    // coverage 0.75 gives -0.25: the centre lies a quarter pixel inside the edge.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double glength = std::sqrt(gx * gx + gy * gy);
    if (glength > 0.0) {
        gx /= glength;
        gy /= glength;
    }
    // The pixel square is symmetric, so signs are dropped and the components ordered to g1 <= g2,
    // leaving one octant to solve.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    double g1 = gx, g2 = gy;
    if (gx > gy) {
        g1 = gy;
        g2 = gx;
    }
    // a1 is the coverage at which the edge stops cutting off a corner triangle and starts crossing
    // two opposite sides. For the normal (0.6, 0.8) it is 0.375: coverage 0.4 takes the linear
    // middle case and gives 0.08, while coverages below 0.375 or from 0.625 up need the square
    // root.
    const double a1 = 0.5 * g1 / g2;
    if (a < a1) return 0.5 * (g1 + g2) - std::sqrt(2.0 * g1 * g2 * a);
    if (a < 1.0 - a1) return (0.5 - a) * g2;
    return -0.5 * (g1 + g2) + std::sqrt(2.0 * g1 * g2 * (1.0 - a));
}

// Distance to the edge pixel that neighbour c already points at, measured with the new offset (xi,
// yi). Next to a fully covered pixel the offset (1, 0) gives 1 + (0.5 - 1) = 0.5.
double distaa3(const std::vector<double>& img, const std::vector<double>& gximg, const std::vector<double>& gyimg,
               int w, int c, int xc, int yc, int xi, int yi)
{
    // Offsets run from the edge pixel to c, so subtracting them leads back to it: with w = 10, c =
    // 57 and offset (2, 1) it is pixel 45.
    const int closest = c - xc - yc * w;
    double a = img[closest];
    const double gx = gximg[closest];
    const double gy = gyimg[closest];
    if (a > 1.0) a = 1.0;
    if (a < 0.0) a = 0.0;
    // A neighbour that has found no edge still points at itself with coverage 0; kFar keeps it
    // from being accepted.
    if (a == 0.0) return kFar;
    const double dx = xi, dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    if (di == 0.0) return edgedf(gx, gy, a);
    return di + edgedf(dx, dy, a);
}

// Propagates offsets to the nearest edge pixel by sweeping down and up the image until nothing
// improves. Pixels at distance 0 or below are inside or on the edge and are never changed.
void edtaa3(const std::vector<double>& img, const std::vector<double>& gx, const std::vector<double>& gy, int w, int h,
            std::vector<short>& distx, std::vector<short>& disty, std::vector<double>& dist)
{
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0)
            dist[i] = kFar;
        else if (img[i] < 1.0)
            dist[i] = edgedf(gx[i], gy[i], img[i]);
        else
            dist[i] = 0.0;
    }

    // Tries neighbour c for pixel i; the offset grows by (stepX, stepY).
    auto tryNeighbour = [&](int i, int c, int stepX, int stepY, bool& changed) {
        const int cdistx = distx[c], cdisty = disty[c];
        const int newdistx = cdistx + stepX, newdisty = cdisty + stepY;
        const double newdist = distaa3(img, gx, gy, w, c, cdistx, cdisty, newdistx, newdisty);
        // An accepted change must gain more than 0.001, so rounding differences cannot keep the
        // outer loop running.
        if (newdist < dist[i] - 0.001) {
            distx[i] = static_cast<short>(newdistx);
            disty[i] = static_cast<short>(newdisty);
            dist[i] = newdist;
            changed = true;
        }
    };

    bool changed;
    do {
        changed = false;
        // Row 0 has no row above it; it gets its distances in the upward sweep below.
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            // Left to right: left, up-left, up, up-right.
            for (int x = 0; x < w; ++x, ++i) {
                if (dist[i] <= 0.0) continue;
                if (x > 0) tryNeighbour(i, i - 1, 1, 0, changed);
                if (x > 0) tryNeighbour(i, i - w - 1, 1, 1, changed);
                tryNeighbour(i, i - w, 0, 1, changed);
                if (x < w - 1) tryNeighbour(i, i - w + 1, -1, 1, changed);
            }
            // Right to left: right.
            i = y * w + w - 2;
            for (int x = w - 2; x >= 0; --x, --i) {
                if (dist[i] <= 0.0) continue;
                tryNeighbour(i, i + 1, -1, 0, changed);
            }
        }
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            // Right to left: right, down-right, down, down-left.
            for (int x = w - 1; x >= 0; --x, --i) {
                if (dist[i] <= 0.0) continue;
                if (x < w - 1) tryNeighbour(i, i + 1, -1, 0, changed);
                if (x < w - 1) tryNeighbour(i, i + w + 1, -1, -1, changed);
                tryNeighbour(i, i + w, 0, -1, changed);
                if (x > 0) tryNeighbour(i, i + w - 1, 1, -1, changed);
            }
            // Left to right: left.
            i = y * w + 1;
            for (int x = 1; x < w; ++x, ++i) {
                if (dist[i] <= 0.0) continue;
                tryNeighbour(i, i - 1, 1, 0, changed);
            }
        }
    } while (changed);
}

} // namespace

// Runs the transform twice, on the coverage and on its inverse, and joins both into one signed
// byte map. The result is larger than the input by the spread on every side, and the caller owns
// it and frees it with delete[].
unsigned char* makeDistanceMap(const unsigned char* img, long width, long height)
{
    const int spread = FontFreeType::DistanceMapSpread;
    const int w = static_cast<int>(width) + 2 * spread;
    const int h = static_cast<int>(height) + 2 * spread;
    const int n = w * h;

    std::vector<double> data(n, 0.0), gx(n, 0.0), gy(n, 0.0), outside(n), inside(n);
    std::vector<short> xdist(n), ydist(n);
    for (long i = 0; i < width; ++i)
        for (long j = 0; j < height; ++j)
            data[(j + spread) * w + i + spread] = img[j * width + i] / 255.0;

    computegradient(data, w, h, gx, gy);
    edtaa3(data, gx, gy, w, h, xdist, ydist, outside);
    // Edge pixels more than half covered come out negative; their depth is counted by the inverse
    // pass instead.
    for (double& d : outside)
        if (d < 0.0) d = 0.0;

    for (double& v : data)
        v = 1.0 - v;
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    computegradient(data, w, h, gx, gy);
    edtaa3(data, gx, gy, w, h, xdist, ydist, inside);
    for (double& d : inside)
        if (d < 0.0) d = 0.0;

    auto* out = new unsigned char[n];
    for (int i = 0; i < n; ++i) {
        // The edge lies at 128 and each pixel of distance is worth 16: two pixels outside gives
        // 96, three inside gives 176. An edge pixel with coverage 0.75 and an axis-aligned edge
        // has outside 0 and inside 0.25, which gives 132. Blank images stay at kFar and clamp to
        // 0.
        double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        if (value < 0.0) value = 0.0;
        if (value > 255.0) value = 255.0;
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

} // namespace tern
