#pragma once
// The reading side of a spectrum document: the line-oriented number
// tokenizer every text reader uses, the little-endian binary helpers, and the
// spectrum the document owns. Lines of any length are read whole.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "spectrum/SpectrumBase.h"

namespace kiv {

enum ReadStatusCode : int16_t {
    ReadOk = 0,
    ReadNothingLeft = -1,  // empty token: the input is used up
    ReadBadReal = -2,      // characters left after the number
    ReadBadInteger = -3,
};

class SpectrumDocument {
public:
    static constexpr const char* Separators = "|, \t\r\n";
    static constexpr const char* TextSeparators = " \t\r\n";

    SpectrumDocument();

    // The next number is taken from a new input line.
    void ResetLine();
    // The next non-empty token, reading further lines as needed; empty when
    // the input is used up.
    std::string NextToken(std::istream& in);
    // Base-10 integer; ReadStatus -1 on an empty token, -3 when characters
    // remain (the converted prefix is still answered).
    int32_t ReadInteger(std::istream& in);
    // Decimal real; "." and "-." get a leading 0. ReadStatus -1 on an empty
    // token, -2 when characters remain or the value is not finite (answer 0
    // then for non-finite values).
    double ReadReal(std::istream& in);
    // The next n characters of the current line (n = 0: the rest of it);
    // the rest of that line is then split on blanks and tabs only.
    std::string ReadText(std::istream& in, int n);
    // The whole next line of the stream without its line feed and carriage
    // return; the tokenizer is not involved. Sets *ok false at end of input.
    std::string ReadLine(std::istream& in, bool* ok = nullptr);
    void SkipLines(std::istream& in, int64_t count);

    // Little-endian binary reads at the stream's position; a short read
    // answers 0 (empty text) and sets BinaryFailed.
    uint8_t ReadByte(std::istream& in);
    double ReadDouble(std::istream& in);
    float ReadFloat(std::istream& in);
    int32_t ReadInt32(std::istream& in);
    int16_t ReadInt16(std::istream& in);
    uint16_t ReadUInt16(std::istream& in);
    std::string ReadBytes(std::istream& in, int n);  // n raw bytes
    // A counted text of n: one length byte and n bytes; the first length
    // characters (at most n) are the text.
    std::string ReadCountedText(std::istream& in, int n);

    // The reason for a number that could not be read, for load messages:
    // "unreadable number 'x' at line n".
    std::string UnreadableNumber() const;

    int16_t ReadStatus = ReadOk;
    int64_t LineNumber = 0;  // lines read so far: the number of the current line
    std::string LastToken;   // the token of the last ReadReal or ReadInteger
    bool BinaryFailed = false;
    std::string TypeName = "Spectrum file data";
    std::string FileName;
    std::unique_ptr<SpectrumBase> Spectrum;

private:
    bool HasToken() const;
    void SetSeparators(const char* set);
    std::string line_;
    size_t pos_ = 0;
    bool sep_[256] = {};
};

}  // namespace kiv
