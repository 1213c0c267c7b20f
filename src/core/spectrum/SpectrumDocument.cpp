/*
 * Turns text into tokens and numbers and decodes little-endian binary values. The token readers
 * and ReadText share one buffered line, a position in it and a table of separators, and fetch a
 * new line when the old one is used up. ReadLine, SkipLines and the binary readers take from the
 * stream directly and leave that buffer alone. ReadStatus and BinaryFailed are set on failure and
 * not cleared here, so a caller resets them before a series of reads and can test them after it.
 */
#include "spectrum/SpectrumDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kiv {

SpectrumDocument::SpectrumDocument() { SetSeparators(Separators); }

void SpectrumDocument::SetSeparators(const char* set) {
    std::memset(sep_, 0, sizeof sep_);
    // The cast keeps characters above 127 from becoming negative indices where char is signed.
    for (const char* p = set; *p; ++p) sep_[static_cast<unsigned char>(*p)] = true;
}

// Uses the latest token and line count, so it has to be called before another read changes them.
std::string SpectrumDocument::UnreadableNumber() const {
    return "unreadable number '" + LastToken + "' at line " + std::to_string(LineNumber);
}

// Drops the unread rest of the buffered line, and with it the narrower separators a ReadText may
// have left.
void SpectrumDocument::ResetLine() {
    line_.clear();
    pos_ = 0;
    SetSeparators(Separators);
}

bool SpectrumDocument::HasToken() const {
    for (size_t i = pos_; i < line_.size(); ++i)
        if (!sep_[static_cast<unsigned char>(line_[i])]) return true;
    return false;
}

std::string SpectrumDocument::NextToken(std::istream& in) {
    for (;;) {
        while (pos_ < line_.size() && sep_[static_cast<unsigned char>(line_[pos_])]) ++pos_;
        if (pos_ < line_.size()) {
            const size_t start = pos_;
            while (pos_ < line_.size() && !sep_[static_cast<unsigned char>(line_[pos_])]) ++pos_;
            std::string token = line_.substr(start, pos_ - start);
            // Only one separator is skipped, so a following ReadText keeps the others: after the
            // token 12 in "12  ab" it answers " ab".
            if (pos_ < line_.size()) ++pos_;  // the delimiter
            return token;
        }
        if (!in.good()) return std::string();
        line_.clear();
        pos_ = 0;
        if (!std::getline(in, line_)) {
            line_.clear();
            return std::string();
        }
        ++LineNumber;
        // ReadText narrows the separators for the rest of its line only; a new line starts with
        // the full set.
        SetSeparators(Separators);
    }
}

int32_t SpectrumDocument::ReadInteger(std::istream& in) {
    LastToken = NextToken(in);
    const std::string& token = LastToken;
    if (token.empty()) {
        ReadStatus = ReadNothingLeft;
        return 0;
    }
    const char* b = token.data();
    const char* e = b + token.size();
    // from_chars does not accept a leading plus. "+-5" keeps its plus and so fails instead of
    // reading as -5.
    if (*b == '+' && e - b > 1 && b[1] != '-') ++b;
    // Parsed in 64 bits so that a value beyond 32 bits can be clamped: 3000000000 answers
    // 2147483647 with ReadBadInteger.
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(b, e, v);
    if (ec == std::errc::result_out_of_range) {
        ReadStatus = ReadBadInteger;
        return *b == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    // "12abc" answers 12 and "abc" answers 0, both with ReadBadInteger.
    if (ec != std::errc() || ptr != e) ReadStatus = ReadBadInteger;
    if (ec != std::errc()) return 0;
    if (v > std::numeric_limits<int32_t>::max()) {
        ReadStatus = ReadBadInteger;
        return std::numeric_limits<int32_t>::max();
    }
    if (v < std::numeric_limits<int32_t>::min()) {
        ReadStatus = ReadBadInteger;
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

double SpectrumDocument::ReadReal(std::istream& in) {
    LastToken = NextToken(in);
    const std::string& token = LastToken;
    if (token.empty()) {
        ReadStatus = ReadNothingLeft;
        return 0.0;
    }
    const char* b = token.data();
    const char* e = b + token.size();
    if (*b == '+' && e - b > 1 && b[1] != '-') ++b;
    // Reals are plain decimal numbers: words such as nan or inf are not.
    const char* digits = (*b == '-') ? b + 1 : b;
    // from_chars would accept inf and nan, so the first character after the sign must be a digit
    // or a point.
    if (digits == e || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) {
        ReadStatus = ReadBadReal;
        return 0.0;
    }
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: an overflow is refused, an
        // underflow is zero.
        ReadStatus = ReadBadReal;
        return 0.0;
    }
    if (ec != std::errc()) {
        ReadStatus = ReadBadReal;
        return 0.0;
    }
    // A readable prefix is still answered: "6#82" gives 6 with ReadBadReal.
    if (ptr != e) ReadStatus = ReadBadReal;
    if (!std::isfinite(v)) {
        ReadStatus = ReadBadReal;
        return 0.0;
    }
    return v;
}

std::string SpectrumDocument::ReadText(std::istream& in, int n) {
    // Moves on only when nothing but separators is left on the buffered line, so blank lines are
    // passed over. Otherwise the text starts at the current position, leading blanks included.
    while (!HasToken() && in.good()) {
        line_.clear();
        pos_ = 0;
        if (!std::getline(in, line_)) {
            line_.clear();
            break;
        }
        ++LineNumber;
        SetSeparators(Separators);
    }
    const size_t restStart = std::min(pos_, line_.size());
    size_t k = line_.size() - restStart;
    if (n > 0 && static_cast<size_t>(n) < k) k = static_cast<size_t>(n);
    std::string answer = line_.substr(restStart, k);
    pos_ = restStart + k;
    // Commas and bars now belong to tokens: a rest of "1,5 2" splits into "1,5" and "2".
    SetSeparators(TextSeparators);
    return answer;
}

// Reads past the buffered line, whose unread rest still supplies the next token unless ResetLine
// is called. getline removes the line feed; the loop removes the carriage return of a CRLF ending.
std::string SpectrumDocument::ReadLine(std::istream& in, bool* ok) {
    std::string line;
    const bool got = static_cast<bool>(std::getline(in, line));
    if (got) ++LineNumber;
    if (ok) *ok = got;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

void SpectrumDocument::SkipLines(std::istream& in, int64_t count) {
    for (int64_t i = 0; i < count && in.good(); ++i) {
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ++LineNumber;
    }
}

namespace {
// Builds the value by shifts, so the result does not depend on the byte order of the machine: the
// bytes 0x2C 0x01 give 300. After a short read the stream stays in its failed state, and later
// reads answer 0 until it is cleared.
template <typename T>
T ReadLittle(std::istream& in, bool& failed) {
    unsigned char bytes[sizeof(T)] = {};
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T))) {
        failed = true;
        return T{};
    }
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T out;
    // The bits are copied from an integer of exactly the size of T; the first bytes of the 64-bit
    // value would be the wrong ones on a big-endian machine.
    if constexpr (sizeof(T) == 8) {
        uint64_t w = v;
        std::memcpy(&out, &w, 8);
    } else if constexpr (sizeof(T) == 4) {
        uint32_t w = static_cast<uint32_t>(v);
        std::memcpy(&out, &w, 4);
    } else if constexpr (sizeof(T) == 2) {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(&out, &w, 2);
    } else {
        uint8_t w = static_cast<uint8_t>(v);
        std::memcpy(&out, &w, 1);
    }
    return out;
}
}  // namespace

uint8_t SpectrumDocument::ReadByte(std::istream& in) { return ReadLittle<uint8_t>(in, BinaryFailed); }
double SpectrumDocument::ReadDouble(std::istream& in) { return ReadLittle<double>(in, BinaryFailed); }
float SpectrumDocument::ReadFloat(std::istream& in) { return ReadLittle<float>(in, BinaryFailed); }
int32_t SpectrumDocument::ReadInt32(std::istream& in) { return ReadLittle<int32_t>(in, BinaryFailed); }
int16_t SpectrumDocument::ReadInt16(std::istream& in) { return ReadLittle<int16_t>(in, BinaryFailed); }
uint16_t SpectrumDocument::ReadUInt16(std::istream& in) { return ReadLittle<uint16_t>(in, BinaryFailed); }

std::string SpectrumDocument::ReadBytes(std::istream& in, int n) {
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    in.read(s.data(), n);
    // A short read keeps the bytes that did arrive. A count of 0 or less was answered above
    // without touching the stream or BinaryFailed.
    if (in.gcount() != n) {
        BinaryFailed = true;
        s.resize(static_cast<size_t>(in.gcount()));
    }
    return s;
}

// Consumes all n bytes whatever the length byte says, so the stream ends up behind the field. With
// n = 8, length 3 and "abcdefgh", nine bytes are read and "abc" is answered; a length of 200 is
// cut to 8. A zero byte ends the text earlier.
std::string SpectrumDocument::ReadCountedText(std::istream& in, int n) {
    const int length = ReadByte(in);
    std::string raw = ReadBytes(in, n);
    const size_t keep = std::min<size_t>(static_cast<size_t>(length), raw.size());
    raw.resize(keep);
    const size_t nul = raw.find('\0');
    if (nul != std::string::npos) raw.resize(nul);
    return raw;
}

}  // namespace kiv
