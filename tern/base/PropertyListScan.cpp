#include "tern/base/PropertyListScan.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "tern/base/Log.h"

namespace tern {

namespace {

bool refuse(const char* why)
{
    log("PropertyList: %s; refused", why);
    return false;
}

// --- XML: count the open <array> and <dict> elements along the text ---

bool checkXML(std::string_view text)
{
    int depth = 0;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const std::string_view rest = text.substr(pos);
        // Markup that holds no elements: skip it whole.
        auto skipPast = [&](std::string_view opener, std::string_view closer) {
            if (rest.substr(0, opener.size()) != opener) return false;
            const size_t end = text.find(closer, pos + opener.size());
            pos = end == std::string_view::npos ? text.size() : end + closer.size();
            return true;
        };
        if (skipPast("<!--", "-->") || skipPast("<![CDATA[", "]]>") || skipPast("<?", "?>")) continue;
        const size_t close = text.find('>', pos);
        if (close == std::string_view::npos) break; // unterminated: the parser refuses it
        std::string_view tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (!tag.empty() && tag[0] == '!') {
            // A document type with an internal subset could hide elements from this count.
            if (tag.find('[') != std::string_view::npos) return refuse("a document type with an internal subset");
            continue;
        }
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.remove_prefix(1);
        const bool empty = !tag.empty() && tag.back() == '/';
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (name != "array" && name != "dict") continue;
        if (closing) {
            if (--depth < 0) return refuse("a container closed that was never opened");
        } else if (!empty && ++depth > kMaxPropertyListDepth) {
            return refuse("nesting deeper than 512 containers");
        }
    }
    return true;
}

// --- Binary: walk the object graph from the top object, without recursion ---

class BinaryWalker {
public:
    BinaryWalker(const unsigned char* data, size_t size) : _data(data), _size(size) {}

    bool check()
    {
        if (_size < 8 + 32) return refuse("a binary property list too short for its trailer");
        const unsigned char* trailer = _data + _size - 32;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        const uint64_t count = readBE(trailer + 8, 8);
        const uint64_t top = readBE(trailer + 16, 8);
        const uint64_t table = readBE(trailer + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8 || count == 0 || top >= count ||
            table >= _size || count > (_size - table) / _offsetSize)
            return refuse("a damaged binary trailer");
        _count = count;
        _table = table;
        return walk(top);
    }

private:
    enum class Mark : uint8_t { Unseen, Open, Done };

    static uint64_t readBE(const unsigned char* p, unsigned n)
    {
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = v << 8 | p[i];
        return v;
    }

    // Where object i starts; false when out of the data.
    bool objectAt(uint64_t index, size_t& offset) const
    {
        // The parser takes any offset before the table (even inside the header).
        const uint64_t at = readBE(_data + _table + index * _offsetSize, _offsetSize);
        if (at >= _table) return false;
        offset = static_cast<size_t>(at);
        return true;
    }

    // The element count of the object at offset; pos moves past the count.
    bool readCount(size_t& pos, uint64_t& count) const
    {
        count = _data[pos] & 0x0F;
        ++pos;
        if (count != 0x0F) return true;
        if (pos >= _table || (_data[pos] & 0xF0) != 0x10) return false;
        const unsigned bytes = 1u << (_data[pos] & 0x0F);
        if (bytes > 8 || pos + 1 + bytes > _table) return false;
        count = readBE(_data + pos + 1, bytes);
        pos += 1 + bytes;
        return true;
    }

    bool isContainer(uint64_t index) const
    {
        size_t pos = 0;
        if (!objectAt(index, pos)) return false;
        const unsigned type = _data[pos] >> 4;
        return type == 0xA || type == 0xC || type == 0xD;
    }

    // The children of a container (array, set, dictionary); false, with the
    // reason kept, when they cannot be read.
    bool children(uint64_t index, std::vector<uint64_t>& out)
    {
        out.clear();
        size_t pos = 0;
        if (!objectAt(index, pos)) return false;
        const unsigned type = _data[pos] >> 4;
        uint64_t count = 0;
        if (!readCount(pos, count)) return false;
        const uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > _table || refs > (_table - pos) / _refSize) return false;
        out.reserve(static_cast<size_t>(refs));
        for (uint64_t i = 0; i < refs; ++i) {
            const uint64_t ref = readBE(_data + pos + i * _refSize, _refSize);
            if (ref >= _count) return false;
            out.push_back(ref);
        }
        // Dictionary keys are strings; one with a NUL cannot be read back.
        for (uint64_t i = 0; type == 0xD && i < count; ++i)
            if (!keyIsReadable(out[static_cast<size_t>(i)])) return false;
        return true;
    }

    // False (reason kept) for a string key holding a NUL, or one that cannot
    // be measured here; keys of other types the parser refuses itself.
    bool keyIsReadable(uint64_t index)
    {
        size_t pos = 0;
        if (!objectAt(index, pos)) return false;
        const unsigned type = _data[pos] >> 4;
        if (type != 0x5 && type != 0x6) return true;
        uint64_t length = 0;
        const uint64_t unit = type == 0x6 ? 2 : 1;
        if (!readCount(pos, length) || length > (_table - pos) / unit) return false;
        for (uint64_t i = 0; i < length; ++i) {
            const unsigned char* c = _data + pos + i * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0)) {
                _why = "a dictionary key holds a NUL byte";
                return false;
            }
        }
        return true;
    }

    // Depth-first with an explicit stack. Each container is walked once and
    // remembers its height, so an object shared by several parents is
    // measured from the deepest place it is met; an object met again while
    // still open is a cycle.
    bool walk(uint64_t top)
    {
        if (!isContainer(top)) return true;
        enum : uint16_t { kUnseen = 0xFFFF, kOpen = 0xFFFE };
        std::vector<uint16_t> height(static_cast<size_t>(_count), kUnseen); // containers only
        struct Frame {
            uint64_t index;
            std::vector<uint64_t> kids;
            size_t next = 0;
            int tallestKid = 0;
        };
        std::vector<Frame> stack;
        auto open = [&](uint64_t index) {
            Frame frame{index, {}};
            if (!children(index, frame.kids)) return false;
            height[static_cast<size_t>(index)] = kOpen;
            stack.push_back(std::move(frame));
            return true;
        };
        if (!open(top)) return refuse(_why);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.kids.size()) {
                const int own = frame.tallestKid + 1;
                height[static_cast<size_t>(frame.index)] = static_cast<uint16_t>(own);
                stack.pop_back();
                if (!stack.empty()) stack.back().tallestKid = std::max(stack.back().tallestKid, own);
                continue;
            }
            const uint64_t kid = frame.kids[frame.next++];
            if (!isContainer(kid)) continue;
            const uint16_t known = height[static_cast<size_t>(kid)];
            if (known == kOpen) return refuse("a binary object that contains itself");
            const int reach = static_cast<int>(stack.size()) + (known == kUnseen ? 1 : known);
            if (reach > kMaxPropertyListDepth) return refuse("nesting deeper than 512 containers");
            if (known != kUnseen) {
                frame.tallestKid = std::max(frame.tallestKid, static_cast<int>(known));
                continue;
            }
            if (!open(kid)) return refuse(_why);
        }
        return true;
    }

    const unsigned char* _data;
    size_t _size;
    unsigned _offsetSize = 0;
    unsigned _refSize = 0;
    uint64_t _count = 0;
    uint64_t _table = 0;
    const char* _why = "a damaged binary object";
};

} // namespace

bool checkPropertyListShape(const char* bytes, size_t size)
{
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0)
        return BinaryWalker(reinterpret_cast<const unsigned char*>(bytes), size).check();
    return checkXML(std::string_view(bytes, size));
}

} // namespace tern
