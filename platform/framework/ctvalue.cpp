// CTValue: the framework's value with its scalar, units, name and sub-values.
#include "platform/framework/ctvalue.h"

#include <charconv>
#include <cstring>

#include "platform/framework/blockpool.h"
#include "platform/framework/ctref.h"
#include "platform/framework/numbertext.h"
#include "platform/win32/plaintext.h"
#include "platform/win32/utf8.h"

namespace {
long g_liveValues = 0;

BlockPool& ValuePool() {
    // Never destroyed: values may still be released while the process exits.
    static BlockPool* pool = new BlockPool(sizeof(CTValue));
    return *pool;
}
}  // namespace

void* CTValue::operator new(size_t size) {
    return size == sizeof(CTValue) ? ValuePool().Allocate() : ::operator new(size);
}

void CTValue::operator delete(void* p) {
    // Every CTValue has exactly sizeof(CTValue) bytes (the class has no subclasses).
    ValuePool().Free(p);
}

long CTValue::LiveCount() {
    return g_liveValues;
}

CTValue::CTValue() {
    ++g_liveValues;
}

CTValue::CTValue(SharedDefault, const std::string* units) : m_counted(false), m_units(units) {}

static_assert(sizeof(CTValue) <= 48, "a value is kept to 48 bytes: see the header");
static_assert(alignof(CTValue) <= alignof(double),
              "the value pool aligns its blocks for doubles and pointers");

CTValue::CTValue(const CTValue& other) : Createable(other) {
    ++g_liveValues;
    m_units = other.m_units;
    m_hasName = other.m_hasName;
    m_name = other.m_name;
    CopyContentFrom(other);
}

CTValue::More& CTValue::TheMore() {
    if (!m_more) m_more = std::make_unique<More>();
    return *m_more;
}

void CTValue::SetText(std::string_view text) {
    if (text.size() <= sizeof m_short) {
        if (!text.empty()) std::memmove(m_short, text.data(), text.size());
        if (m_more) m_more->text.clear();
        m_textLength = static_cast<std::uint8_t>(text.size());
    } else {
        TheMore().text.assign(text.data(), text.size());
        m_textLength = kLongText;
    }
}

CTValue::~CTValue() {
    RemoveAllSubvalues();
    if (m_counted) --g_liveValues;
}

void CTValue::RemoveAllSubvalues() {
    if (!m_more) return;
    // Taken out first: releasing a sub-value must never see the list half cleared.
    std::vector<CTValue*> subvalues = std::move(m_more->subvalues);
    m_more->subvalues.clear();
    for (CTValue* v : subvalues) v->Release();
}

namespace {
// Sub-values copied for a value, each with one reference, released unless they are kept: a copy
// that runs out of memory half way leaves nothing behind.
struct Copies {
    std::vector<CTValue*> values;
    ~Copies() {
        for (CTValue* v : values) v->Release();
    }
};
}  // namespace

void CTValue::CopyContentFrom(const CTValue& other) {
    Copies copies;
    if (other.m_more) {
        copies.values.reserve(other.m_more->subvalues.size());
        for (const CTValue* v : other.m_more->subvalues) {
            CTValue* copy = new CTValue(*v);
            copy->AddRef();
            copies.values.push_back(copy);  // never grows: reserved
        }
    }
    if (other.m_kind == Kind::Text) {
        SetText(other.GetText());
    } else {
        ClearText();
        if (other.m_kind == Kind::Integer)
            m_integer = other.m_integer;
        else
            m_number = other.m_number;
    }
    m_kind = other.m_kind;
    if (!copies.values.empty()) TheMore();
    RemoveAllSubvalues();
    if (!copies.values.empty()) m_more->subvalues.swap(copies.values);
}

CTValue& CTValue::operator=(const CTValue& other) {
    if (this != &other) CopyContentFrom(other);
    return *this;
}

CTValue& CTValue::operator=(const char* text) {
    SetValue(text);
    return *this;
}

CTValue& CTValue::operator=(double number) {
    SetValue(number);
    return *this;
}

void CTValue::SetValue(double number) {
    ClearText();
    m_kind = Kind::Number;
    m_number = number;
}

void CTValue::SetValue(const char* text) {
    SetValue(text ? std::string_view(text) : std::string_view());
}

void CTValue::SetValue(std::string_view text) {
    SetText(text);
    m_kind = Kind::Text;
}

void CTValue::SetValue(long number, int) {
    ClearText();
    m_kind = Kind::Integer;
    m_integer = number;
}

short CTValue::SetFromString(const char* text, int, int) {
    double number = 0.0;
    if (text && ParseWholeNumber(text, &number))
        SetValue(number);
    else
        SetValue(text);
    return 1;
}

void CTValue::ClearScalar() {
    m_kind = Kind::None;
    ClearText();
}

void CTValue::AssignUnits(const char* units, int, int) {
    m_units = units && *units ? InternText(units) : EmptyInternedText();
}

void CTValue::SetName(const char* name) {
    m_hasName = name != nullptr;
    m_name = name && *name ? InternText(name) : EmptyInternedText();
}

CTValue* CTValue::AddSubvalue(double number, const char* name, int) {
    CTRef<CTValue> v = CTRef<CTValue>::Make();
    v->SetValue(number);
    return AddSubvalue(v.Get(), name, 0);
}

CTValue* CTValue::AddSubvalue(const char* text, const char* name, int) {
    CTRef<CTValue> v = CTRef<CTValue>::Make();
    v->SetValue(text);
    return AddSubvalue(v.Get(), name, 0);
}

CTValue* CTValue::AddSubvalue(CTValue* value, const char* name, int) {
    if (!value) return nullptr;
    if (name) value->SetName(name);
    TheMore().subvalues.push_back(value);  // may throw: no reference is taken before it
    value->AddRef();
    return value;
}

CTValue* CTValue::GetSubvalueByName(const char* name) const {
    if (!name || !m_more) return nullptr;
    const std::vector<CTValue*>& subvalues = m_more->subvalues;
    for (auto it = subvalues.rbegin(); it != subvalues.rend(); ++it)
        if ((*it)->m_hasName && *(*it)->m_name == name) return *it;
    return nullptr;
}

CTValue* CTValue::GetSubvalueByIndex(long index) const {
    if (index < 0 || index >= GetSubvalueCount()) return nullptr;
    return m_more->subvalues[static_cast<size_t>(index)];
}

double CTValue::GetAsDouble() const {
    switch (m_kind) {
        case Kind::Number:
            return m_number;
        case Kind::Integer:
            return static_cast<double>(m_integer);
        case Kind::Text: {
            double number = 0.0;
            const std::string_view text = GetText();
            char buffer[64];
            if (text.size() < sizeof buffer) {
                std::memcpy(buffer, text.data(), text.size());
                buffer[text.size()] = '\0';
                return ParseWholeNumber(buffer, &number) ? number : 0.0;
            }
            return ParseWholeNumber(std::string(text).c_str(), &number) ? number : 0.0;
        }
        case Kind::None:
            break;
    }
    return 0.0;
}

long CTValue::GetAsLong() const {
    if (m_kind == Kind::Integer) return m_integer;
    double d = GetAsDouble();
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return static_cast<long>(d);
}

std::string CTValue::GetAsString() const {
    switch (m_kind) {
        case Kind::Number:
            return ShortestNumberText(m_number);
        case Kind::Integer:
            return std::to_string(m_integer);
        case Kind::Text:
            return std::string(GetText());
        case Kind::None:
            break;
    }
    return {};
}

short CTValue::GetAsString(char* buffer, int, size_t size) const {
    if (!buffer || size == 0) return 0;
    CopyBounded(buffer, size, GetAsString());
    return HasValue();
}

double* CTValue::BuildVectorRepresentation(int, double* array, size_t bytes) const {
    if (!array) return nullptr;
    size_t n = std::min(bytes / sizeof(double), static_cast<size_t>(GetSubvalueCount()));
    for (size_t i = 0; i < n; ++i) array[i] = m_more->subvalues[i]->GetAsDouble();
    return array;
}
