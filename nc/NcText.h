#pragma once

// Building blocks shared by the NC text procedures: walking lines and writing the result.
// Not part of the interface the commands use.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace ncinternal {

// Makes `buffer` `size` characters long, with room for `capacity`, keeping its first `keep`
// characters.
void SizeBuffer(std::string& buffer, std::size_t capacity, std::size_t size, std::size_t keep);

// One line of the text: its characters and its own line break (CR LF, LF, or none for a last
// line without one). A lone CR is an ordinary character.
struct Line {
    std::string_view content;
    std::string_view lineBreak;
};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // Nothing follows a final line break: a text "A\n" has one line.
    bool Next(Line& line)
    {
        if (pos_ >= text_.size())
            return false;
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        if (!lf) {
            line = Line{std::string_view(begin, static_cast<std::size_t>(end - begin)), std::string_view()};
            pos_ = text_.size();
            return true;
        }
        const char* contentEnd = (lf > begin && lf[-1] == '\r') ? lf - 1 : lf;
        line = Line{std::string_view(begin, static_cast<std::size_t>(contentEnd - begin)),
                    std::string_view(contentEnd, static_cast<std::size_t>(lf + 1 - contentEnd))};
        pos_ = static_cast<std::size_t>(lf + 1 - text_.data());
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The output of one pass: a buffer sized up front and written through a pointer. A procedure
// calls Ensure with a bound of what it is about to write (once per line, as a rule) and then
// writes unchecked; Ensure grows the buffer geometrically when the bound does not fit.
class TextWriter {
public:
    explicit TextWriter(std::size_t expected)
    {
        const std::size_t size = expected < 64 ? 64 : expected;
        SizeBuffer(buffer_, size, size, 0);
        pos_ = buffer_.data();
        end_ = pos_ + buffer_.size();
    }

    // For a procedure that calls Ensure before all it writes: the room expected is only reserved
    // here, and Ensure zeroes it (a std::string's characters must be set) a stretch at a time,
    // just before the stretch is written and while it is still in the cache, instead of all of
    // it up front in a pass over memory of its own.
    struct InStretches {};
    TextWriter(std::size_t expected, InStretches) : stretches_(true)
    {
        SizeBuffer(buffer_, expected < 64 ? 64 : expected, 0, 0);
        pos_ = buffer_.data();
        end_ = pos_;
    }

    void Ensure(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - pos_) < n)
            Grow(n);
    }

    void Put(char c)
    {
        assert(pos_ < end_);
        *pos_++ = c;
    }

    void Put(std::string_view s)
    {
        assert(static_cast<std::size_t>(end_ - pos_) >= s.size());
        const std::size_t n = s.size();
        const char* in = s.data();  // no pointer at all, perhaps, when n is 0
        // Through a local pointer: a char written may alias pos_ itself, which would then be
        // read again after every byte.
        char* const out = pos_;
        // The short spans between the words of a block are copied here, without a call: two
        // copies of a fixed size that may overlap cover every length up to sixteen.
        if (n > 16) {
            std::memcpy(out, in, n);
        } else if (n >= 8) {
            std::memcpy(out, in, 8);
            std::memcpy(out + n - 8, in + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(out, in, 4);
            std::memcpy(out + n - 4, in + n - 4, 4);
        } else if (n > 0) {
            out[0] = in[0];
            out[n / 2] = in[n / 2];
            out[n - 1] = in[n - 1];
        }
        pos_ = out + n;
    }

    char* Pos() { return pos_; }
    void SetPos(char* pos)
    {
        assert(pos >= buffer_.data() && pos <= end_);
        pos_ = pos;
    }

    std::string Finish()
    {
        buffer_.resize(static_cast<std::size_t>(pos_ - buffer_.data()));
        return std::move(buffer_);
    }

private:
    // Small enough to stay in the cache between its zeroing and its writing.
    static constexpr std::size_t Stretch = std::size_t(256) << 10;

    void Grow(std::size_t n)
    {
        const auto used = static_cast<std::size_t>(pos_ - buffer_.data());
        if (stretches_ && used + n <= buffer_.capacity()) {
            // Within the room reserved, which stays where it is.
            const std::size_t next = buffer_.size() + Stretch;
            buffer_.resize(std::min(buffer_.capacity(), used + n > next ? used + n : next));
        } else if (stretches_) {
            const std::size_t capacity = buffer_.capacity() * 2;
            SizeBuffer(buffer_, capacity < used + n ? used + n : capacity, used + n, used);
        } else {
            std::size_t size = buffer_.size() * 2;
            if (size < used + n)
                size = used + n;
            SizeBuffer(buffer_, size, size, used);
        }
        pos_ = buffer_.data() + used;
        end_ = buffer_.data() + buffer_.size();
    }

    std::string buffer_;
    char* pos_ = nullptr;
    char* end_ = nullptr;
    bool stretches_ = false;
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A comment starts at "(" and runs to its ")" or the line end, or at ";" and runs to the line end.
inline bool StartsComment(char c) { return c == '(' || c == ';'; }

// The end of the comment that starts at `open`: just past its ")", or the line end (the "\n" of
// the line, or `last` when `last` ends the line).
inline const char* CommentEnd(const char* open, const char* last)
{
    const char* p = open + 1;
    if (*open == '(') {
        while (p < last && *p != ')' && *p != '\n')
            ++p;
        return p < last && *p == ')' ? p + 1 : p;
    }
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)));
    return lf ? lf : last;
}

inline std::size_t CountLines(std::string_view text)
{
    std::size_t lines = 1;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lf)
            break;
        ++lines;
        p = lf + 1;
    }
    return lines;
}

}  // namespace ncinternal
