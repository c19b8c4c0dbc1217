// CTValue: the framework's value: an optional scalar (number, integer or text), a units text,
// an optional name, and ordered, optionally named sub-values.
//
// Contract the library relies on:
// - Setting the scalar leaves sub-values and units alone.
// - Assignment from another value copies its scalar and sub-values (deeply) and leaves the
//   target's units and name as they were; `AssignUnits` sets units.
// - `GetSubvalueByName` returns the LAST sub-value of that name: a value added later overrides
//   an earlier one (a corrected temperature, a reversed duty).
// - Sub-values are owned by their parent (one reference each).
//
// A case holds millions of values, so a value is kept small (32 bytes): its name and units are
// one interned label (a pair of interned texts, see interned.h, kept once for all the values that
// share them); its number, its integer and a text of up to 8 bytes (a stream's name, "<empty>")
// share one word, where a longer text leaves its address; sub-values are one block of pointers,
// made on first use, which then holds the label too. Values come from a block pool (see blockpool.h) rather
// than one by one from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/createable.h"
#include "platform/framework/interned.h"
#include "platform/framework/pooledtext.h"

class VariableLayout;

class CTValue final : public Createable {
  public:
    enum class Kind : std::uint8_t { None, Number, Integer, Text };

    CTValue();
    CTValue(const CTValue& other);
    ~CTValue() override;

    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    CTValue& operator=(const CTValue& other);
    CTValue& operator=(const char* text);
    CTValue& operator=(double number);

    // Scalar setters.
    void SetValue(double number);
    void SetValue(const char* text);
    // The same for a text that need not end in a NUL.
    void SetValue(std::string_view text);
    void SetValue(long number, int flags);
    // A text that is wholly a number (after trimming) becomes a number, anything else a text.
    short SetFromString(const char* text, int flags, int options);
    // Forgets the scalar (sub-values stay).
    void ClearScalar();

    void AssignUnits(const char* units, int flags, int options);
    // The same with units already interned (InternText), for readers that intern each text once.
    void AssignInternedUnits(const std::string* units);
    const char* GetUnits() const { return TheLabel()->units->c_str(); }

    void SetName(const char* name);
    // The same with a copy of the name kept with the value instead of an interned text: for a
    // name that hardly another value shares (interned texts stay for the life of the process and
    // are found through one table of them all). It reads as SetName's would; a later SetName,
    // or the value's end, lets the copy go.
    void SetOwnName(const char* name);
    bool HasName() const { return TheLabel()->hasName; }
    // The name's text, without a length count ("" when unnamed).
    const std::string& GetNameText() const { return *TheLabel()->name; }
    // The units likewise.
    const std::string& GetUnitsText() const { return *TheLabel()->units; }
    const char* GetName() const { return TheLabel()->name->c_str(); }

    // Appends a sub-value and returns it (owned by this value). A null name: unnamed.
    CTValue* AddSubvalue(double number, const char* name, int flags);
    CTValue* AddSubvalue(const char* text, const char* name, int flags);
    // Appends `value` itself, taking one reference on it.
    CTValue* AddSubvalue(CTValue* value, const char* name, int flags);
    CTValue* GetSubvalueByName(const char* name) const;
    CTValue* GetSubvalueByIndex(long index) const {
        return index >= 0 && index < GetSubvalueCount() ? Subs()->values[static_cast<size_t>(index)]
                                                        : nullptr;
    }
    long GetSubvalueCount() const { return m_meta & 1 ? static_cast<long>(Subs()->size) : 0; }
    long ValueCount() const { return GetSubvalueCount(); }
    void RemoveAllSubvalues();

    Kind GetKind() const { return m_kind; }
    // Nonzero when the value holds a scalar.
    short HasValue() const { return m_kind != Kind::None ? 1 : 0; }
    bool IsNumber() const { return m_kind == Kind::Number || m_kind == Kind::Integer; }
    bool IsText() const { return m_kind == Kind::Text; }

    // A number as a double; a text that is wholly a number reads as that number; else 0.
    double GetAsDouble() const { return m_kind == Kind::Number ? m_number : OtherAsDouble(); }
    long GetAsLong() const;
    // The scalar as text: a number in its shortest round-trip form, a text as it is, "" for none.
    std::string GetAsString() const;
    // The text of a text value, without a copy ("" for any other kind), valid until the value
    // changes.
    std::string_view GetText() const {
        if (m_kind != Kind::Text) return {};
        return m_textLength == kLongText ? std::string_view(m_long->bytes, m_long->size)
                                         : std::string_view(m_short, m_textLength);
    }
    // The same, copied into `buffer` of `size` bytes, cut at a character boundary. The mode
    // argument is accepted for the framework's callers; every mode gives the plain text form.
    short GetAsString(char* buffer, int mode, size_t size) const;

    // Writes the sub-values as doubles into `array` (at most `bytes` / 8 of them) and returns
    // `array`. The type argument names the element type; 32 is "double".
    double* BuildVectorRepresentation(int type, double* array, size_t bytes) const;

    // Number of CTValue objects alive in the process.
    static long LiveCount();

  private:
    friend class VariableLayout;
    // The empty value with `units` that a class's items share until one of them asks for its
    // own (see VariableLayout). It is not counted among the live values: it is the class's, not
    // a case's.
    struct SharedDefault {};
    CTValue(SharedDefault, const std::string* units);

    // A name and units, interned together: most values of a case share a few of them. A value
    // named with SetOwnName has a label of its own (`own`), which holds its name's copy.
    struct Label {
        const std::string* name;
        const std::string* units;
        bool hasName;
        bool own = false;
    };
    // A value's own name (a property table entry's, say) is one per value: the labels come from
    // the pools of the thread that makes them, as the values do.
    struct OwnLabel : Label {
        std::string text;
        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size);
    };
    static const Label* NewOwnLabel(std::string_view name, const std::string* units);
    // A copy of `label` for another value: the label itself unless it is a value's own.
    static const Label* CopyOfLabel(const Label* label);
    static void DropLabel(const Label* label);
    static const Label* LabelOf(const std::string* name, bool hasName, const std::string* units);
    static const Label* Unnamed();
    // A text longer than the word, in one block with its length.
    using LongText = PooledText;
    // The sub-values, in one block that grows by doubling, with the value's label.
    struct Subvalues {
        const Label* label;
        std::uint32_t size;
        std::uint32_t capacity;
        CTValue* values[1];  // `capacity` of them
    };
    static Subvalues* NewSubvalues(std::uint32_t capacity, const Label* label);
    static void FreeSubvalues(Subvalues* subs);
    void AppendSubvalue(CTValue* value);
    void CopyContentFrom(const CTValue& other);
    double OtherAsDouble() const;
    void SetText(std::string_view text);
    void ClearText();

    // These three share the word of the reference count.
    Kind m_kind = Kind::None;
    bool m_counted = true;
    std::uint8_t m_textLength = 0;                   // of a text in m_short, or kLongText
    static constexpr std::uint8_t kLongText = 0xff;  // m_textLength: the text is at m_long
    union {
        double m_number = 0.0;
        long m_integer;
        char m_short[8];
        LongText* m_long;
    };
    // The label, or the sub-values with the label in them, marked by the low bit (both are
    // aligned): most values have no sub-values, and a case holds millions of values.
    std::uintptr_t m_meta = reinterpret_cast<std::uintptr_t>(Unnamed());
    const Label* TheLabel() const {
        return m_meta & 1 ? Subs()->label : reinterpret_cast<const Label*>(m_meta);
    }
    Subvalues* Subs() const { return m_meta & 1 ? reinterpret_cast<Subvalues*>(m_meta - 1) : nullptr; }
    // Takes `label` in place of the present one, which goes when it was the value's own.
    void SetLabel(const Label* label);
    // Puts `subs` (or none) in place of the present block, which the caller frees.
    void SetSubs(Subvalues* subs);
};
