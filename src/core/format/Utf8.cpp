/*
 * Checks whether text is UTF-8 and converts it from Latin-1 when it is not. AsUtf8 joins the two
 * steps, and the check must come first: converting valid UTF-8 would encode its bytes twice.
 */
#include "format/Utf8.h"

namespace kiv {

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF;  // bounds of the second byte
        // C0 and C1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) length = 3, low = 0xA0;
        else if (c == 0xED) length = 3, high = 0x9F;  // no surrogates
        else if (c >= 0xE1 && c <= 0xEF) length = 3;
        else if (c == 0xF0) length = 4, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
        else return false;
        // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
        // bounds.
        if (i + length > n) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Codes from 0x80 up become two bytes, the upper two bits going into the first: the
            // degree sign B0 gives C2 B0.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string AsUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    return Latin1ToUtf8(text);
}

}  // namespace kiv
