#pragma once
// An ordered, labelled set of numeric parameters. Every component of the
// spectrum model is one; the settings dialogs build free-standing sets too.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

class ParameterSet;

// The seven printable fields of a parameter, in the order the adjusting
// dialog offers them.
enum ParameterField : int {
    FieldLowLimit = 0,
    FieldValue = 1,
    FieldHighLimit = 2,
    FieldStep = 3,
    FieldDiffBase = 4,
    FieldWidth = 5,
    FieldPrecision = 6,
};
inline constexpr int ParameterFieldCount = 7;
extern const char* const ParameterFieldNames[ParameterFieldCount];

// Flag bits. Bit k (k = 0..6) holds field k fixed.
inline constexpr std::uint16_t FixedBit(int field) { return std::uint16_t(1u << field); }
inline constexpr std::uint16_t FixedLow = 0x01;
inline constexpr std::uint16_t FixedValue = 0x02;
inline constexpr std::uint16_t FixedHigh = 0x04;
inline constexpr std::uint16_t FixedStep = 0x08;
inline constexpr std::uint16_t FixedDiffBase = 0x10;
inline constexpr std::uint16_t LogMode = 0x40;
inline constexpr std::uint16_t IsInteger = 0x80;

enum LinkModeValue : std::uint16_t {
    LinkNone = 0,
    LinkReplace = 1,
    LinkAdd = 2,
    LinkMultiply = 3,
};

// What a parameter's number measures, which decides the unit tables show:
// the energy axis's, the count axis's, their product (a peak's area), or
// none (a ratio, a mixing, a count of iterations).
enum class Quantity : std::uint8_t { None, Energy, Counts, Area };

// What DefineParameter fills a record with, by field name:
//   set.DefineParameter(0, {.Name = "Energy", .Value = e, .Low = e - 1, .High = e + 1, .Flags = FixedValue});
// Low and High may come in either order; the value is clamped into them.
struct ParameterSpec {
    std::string Name;
    double Value = 0.0;
    double Low = -100.0;
    double High = 100.0;
    double Step = 0.0;      // 0 or less: 1 % of the value
    double DiffBase = 0.0;  // 0 or less: a tenth of the step
    int Width = 8;
    int Precision = 2;  // negative: scientific notation
    std::uint16_t Flags = 0;
    Quantity Unit = Quantity::None;
};

class Parameter {
public:
    std::string Name = "Default";
    double Value = 0.0;  // for a linked parameter: the stored operand of the link
    float LowLimit = -100.0f;
    float HighLimit = 100.0f;
    float Step = 1.0f;  // the minimiser's first step; a fit's uncertainties are in its result
    float DiffBase = 0.1f;
    std::int16_t Width = 8;  // 0 means 8
    std::int16_t Precision = 2;  // negative: scientific notation
    ParameterSet* Master = nullptr;  // not owned
    std::uint16_t Flags = 0;
    std::int16_t MasterIndex = 0;
    std::int16_t SlaveCount = 0;
    std::uint16_t LinkMode = 0;
    Quantity Unit = Quantity::None;

    bool IsLinked() const { return Master != nullptr; }
    bool IsFixed() const { return (Flags & FixedValue) != 0; }
    bool IsIntegerValued() const { return (Flags & IsInteger) != 0; }

    // The master parameter record, or nullptr when not linked (or the index
    // does not name a record of the master).
    const Parameter* MasterParameter() const;

    // Value as the model sees it: raw, or through the link arithmetic.
    double EffectiveValue(bool raw = false) const;

    // Stores the wanted (effective) value x; answers whether it changed.
    // Callers set the owner's Modified flag from the answer.
    bool SetValue(double x, bool noClamp = false, bool raw = false);

    // Links this record (which belongs to ownSet) to record masterIndex of
    // masterSet, or unlinks it (mode 0 or no master). Refuses an index that
    // is not a record of the master.
    bool SetLink(ParameterSet* masterSet, int masterIndex, int mode, ParameterSet* ownSet);
    // Forgets the link fields (no master, no mode); the counts are the caller's.
    void ClearLink() {
        Master = nullptr;
        MasterIndex = 0;
        LinkMode = 0;
    }

    char LinkMark() const;
    std::string LinkText() const;

    // Text of one of the seven fields, through FormatNumber.
    std::string GetFieldText(int field, bool raw = false) const;

    // The width printed values use (Width, or 8 when 0).
    int PrintWidth() const { return Width == 0 ? 8 : Width; }
};

class ParameterSet {
public:
    ParameterSet();
    ParameterSet(int count, std::string label);
    // Copies label, Modified, the records (link fields included) and the
    // list entries (the same objects). A copy does not take part in the link
    // bookkeeping of the original: it must not outlive the list entries.
    ParameterSet(const ParameterSet& other);
    ParameterSet& operator=(const ParameterSet&) = delete;
    // Releases every link this set takes part in (see ReleaseLinks).
    virtual ~ParameterSet();

    // Name of the class record (for creation by class name).
    virtual const char* ClassName() const { return "ParameterSet"; }
    virtual void SetModified(bool flag) { Modified = flag; }

    const std::string& GetLabel() const { return Label; }
    int Count() const { return static_cast<int>(Parameters.size()); }
    bool HasParameters() const { return !Parameters.empty(); }

    Parameter& operator[](int index) { return Parameters[static_cast<std::size_t>(index)]; }
    const Parameter& operator[](int index) const { return Parameters[static_cast<std::size_t>(index)]; }

    // Replaces the records by count fresh default records.
    void AllocateParameters(int count);

    // Fills record index from spec and unlinks it; an index out of range is ignored.
    void DefineParameter(int index, const ParameterSpec& spec);

    bool IsMaster() const;
    void CountParameters(int& total, int& active) const;
    std::string GetFieldText(int index, int field) const;

    // Effective value of record index (0 when there is no such record).
    double ParameterValue(int index) const;

    // Leaves no link pointing at this set and none from it: own links are
    // released at their masters, slaves in other sets are unlinked (keeping
    // the value they show), and this set is taken out of the Attachments and
    // Dependents lists of the sets it meets. Called before destruction; safe
    // to call more than once.
    void ReleaseLinks();

    std::vector<Parameter> Parameters;
    std::string Label;
    bool Modified = true;
    std::vector<ParameterSet*> Attachments;  // not owned
    std::vector<ParameterSet*> Dependents;   // not owned; one entry per link made
};

// Removes the first occurrence of item; answers whether one was found.
bool RemoveOnce(std::vector<ParameterSet*>& list, const ParameterSet* item);
// Removes every occurrence of item.
void RemoveAll(std::vector<ParameterSet*>& list, const ParameterSet* item);

}  // namespace kiv
