// CTValue: the framework's value with its scalar, units, name and sub-values.
#include "platform/framework/ctvalue.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/framework/blockpool.h"
#include "platform/framework/ctref.h"
#include "platform/framework/livecount.h"
#include "platform/framework/numbertext.h"
#include "platform/win32/plaintext.h"
#include "platform/win32/utf8.h"

// Stores a value in two main words: one shared by the number, the integer and the text, the other,
// m_meta, holding either the label or a tagged pointer to the sub-values block that then carries
// the label. TheLabel and Subs decode m_meta, and after construction SetLabel and SetSubs are what
// rewrite it. The scalar setters pass through SetText or ClearText, so that a long text is freed
// before its word is reused. Labels found by LabelOf are shared and permanent, while one from
// NewOwnLabel belongs to a single value and goes with it. Each stored sub-value carries one
// reference, released by RemoveAllSubvalues.
void* CTValue::operator new(size_t size) {
    return PooledObjects<CTValue>::Allocate(size);
}

void CTValue::operator delete(void* p, size_t size) {
    PooledObjects<CTValue>::Free(p, size);
}

long CTValue::LiveCount() {
    return LiveObjects<CTValue>::Now();
}

CTValue::CTValue() {
    LiveObjects<CTValue>::Made();
}

// Does not report to LiveObjects, and m_counted tells the destructor to leave the count alone too;
// the two must stay matched.
CTValue::CTValue(SharedDefault, const std::string* units)
    : m_counted(false),
      m_meta(reinterpret_cast<std::uintptr_t>(LabelOf(EmptyInternedText(), false, units))) {}

static_assert(sizeof(CTValue) <= 32, "a value is kept to 32 bytes: see the header");
static_assert(alignof(CTValue) <= alignof(double),
              "the value pool aligns its blocks for doubles and pointers");

// The copy takes name and units here, because CopyContentFrom leaves the label alone.
CTValue::CTValue(const CTValue& other)
    : Createable(other), m_meta(reinterpret_cast<std::uintptr_t>(CopyOfLabel(other.TheLabel()))) {
    LiveObjects<CTValue>::Made();
    CopyContentFrom(other);
}

// Gives the one shared label for a combination of name, hasName and units. Texts are compared by
// address, so both must be interned: an equal text at another address would get a second label.
const CTValue::Label* CTValue::LabelOf(const std::string* name, bool hasName, const std::string* units) {
    // The labels, never destroyed, like the interned texts: values released while the process exits
    // still refer to them. The labels sit in a deque (they never move) and an open-addressed table of
    // their positions finds them by the addresses of their texts.
    struct LabelTable {
        std::mutex lock;  // taken while builders run (builders.h)
        std::deque<Label> labels;
        std::vector<std::uint32_t> slots;  // position + 1; 0: empty
        size_t mask = 0;

        static size_t HashOf(const std::string* n, bool named, const std::string* u) {
            std::uint64_t h = reinterpret_cast<std::uintptr_t>(n) * 0x9e3779b97f4a7c15ull;
            h ^= (reinterpret_cast<std::uintptr_t>(u) + (named ? 1 : 0)) * 0xbf58476d1ce4e5b9ull;
            return static_cast<size_t>(h ^ (h >> 29));
        }
        void Grow() {
            // The size starts at 64 and doubles, staying a power of two, so that size - 1 works as
            // the mask. Labels are distinct already, so moving them needs only a free slot and no
            // comparison.
            std::vector<std::uint32_t> grown(slots.empty() ? 64 : 2 * slots.size(), 0);
            const size_t m = grown.size() - 1;
            for (std::uint32_t slot : slots) {
                if (!slot) continue;
                const Label& l = labels[slot - 1];
                size_t i = HashOf(l.name, l.hasName, l.units) & m;
                while (grown[i]) i = (i + 1) & m;
                grown[i] = slot;
            }
            slots.swap(grown);
            mask = m;
        }
        const Label* Find(const std::string* name, bool hasName, const std::string* units) {
            // Keeps the table at most half full, which also guarantees the empty slot that ends
            // the probing below. With 32 labels in 64 slots, (32 + 1) * 2 = 66 makes it grow. This
            // must come before the index is computed, since growing changes the mask.
            if ((labels.size() + 1) * 2 > slots.size()) Grow();
            size_t i = HashOf(name, hasName, units) & mask;
            for (; slots[i]; i = (i + 1) & mask) {
                const Label& l = labels[slots[i] - 1];
                if (l.name == name && l.units == units && l.hasName == hasName) return &l;
            }
            labels.push_back(Label{name, units, hasName});
            // The size after the push is the new label's position + 1, the form the slots use; 0
            // stays free to mean empty.
            slots[i] = static_cast<std::uint32_t>(labels.size());
            return &labels.back();
        }
    };

    // The labels a thread found last, by their texts' addresses: an unnamed value's label by its
    // units (the library sets units on every variable it fills), and, while builders run, any label,
    // so that the builders seldom wait for the table.
    struct RecentLabel {
        const std::string* name = nullptr;
        const std::string* units = nullptr;
        bool hasName = false;
        const Label* label = nullptr;
    };
    static constinit CORVEL_THREAD_LOCAL RecentLabel recentUnnamed[64];
    static constinit CORVEL_THREAD_LOCAL RecentLabel recentBeside[64];
    static LabelTable* const table = new LabelTable;
    RecentLabel* cached = nullptr;
    if (!hasName && name == EmptyInternedText()) {
        // Units whose addresses fall on the same entry simply replace each other; the table still
        // has the label.
        cached = &recentUnnamed[(reinterpret_cast<std::uintptr_t>(units) >> 4) % 64];
        if (cached->units == units && cached->label) return cached->label;
    }
    // Without running builders the table is used without its lock, so calls from several threads
    // at once need this count to be above zero.
    if (g_buildersRunning.load(std::memory_order_relaxed) > 0) {
        RecentLabel& recent = recentBeside[LabelTable::HashOf(name, hasName, units) % 64];
        if (recent.label && recent.name == name && recent.units == units && recent.hasName == hasName)
            return recent.label;
        const std::lock_guard<std::mutex> hold(table->lock);
        // The entry belongs to this thread, and shared labels neither move nor change, so a later
        // hit needs no lock.
        recent = RecentLabel{name, units, hasName, table->Find(name, hasName, units)};
        if (cached) *cached = recent;
        return recent.label;
    }
    const Label* label = table->Find(name, hasName, units);
    if (cached) *cached = RecentLabel{name, units, hasName, label};
    return label;
}

void* CTValue::OwnLabel::operator new(size_t size) {
    return PooledObjects<OwnLabel>::Allocate(size);
}

void CTValue::OwnLabel::operator delete(void* p, size_t size) {
    PooledObjects<OwnLabel>::Free(p, size);
}

const CTValue::Label* CTValue::NewOwnLabel(std::string_view name, const std::string* units) {
    auto* label = new OwnLabel;
    label->text.assign(name);
    // The name points into this same object, so an own label must not be copied member by member;
    // CopyOfLabel builds a new one instead.
    label->name = &label->text;
    label->units = units;
    label->hasName = true;
    label->own = true;
    return label;
}

// Two values holding the same own label would both delete it, so the copy gets a duplicate. Shared
// labels are passed on as they are.
const CTValue::Label* CTValue::CopyOfLabel(const Label* label) {
    return label->own ? NewOwnLabel(*label->name, label->units) : label;
}

void CTValue::DropLabel(const Label* label) {
    // The cast back matters: Label has no virtual destructor, and only OwnLabel's destroys the
    // text and returns the block to the right pool. The own flag is set solely by NewOwnLabel,
    // which makes the cast valid.
    if (label->own) delete static_cast<const OwnLabel*>(label);
}

const CTValue::Label* CTValue::Unnamed() {
    static const Label* unnamed = LabelOf(EmptyInternedText(), false, EmptyInternedText());
    return unnamed;
}

// Replaces the stored text but not m_kind, which the caller sets afterwards. Up to 8 bytes stay in
// the value without a NUL, so readers must use m_textLength.
void CTValue::SetText(std::string_view text) {
    // The new text is taken before the old one goes: `text` may be a view of it.
    if (text.size() <= sizeof m_short) {
        // m_short shares its bytes with m_long, and the source may be m_short itself, so the bytes
        // wait here while the word is cleared.
        char taken[sizeof m_short];
        if (!text.empty()) std::memcpy(taken, text.data(), text.size());
        ClearText();
        if (!text.empty()) std::memcpy(m_short, taken, text.size());
        m_textLength = static_cast<std::uint8_t>(text.size());
        return;
    }
    // Texts longer than a value's word (most stream and exchanger names of a large case) come
    // from the thread's pools rather than one by one from the heap.
    LongText* made = PooledText::Make(text);
    ClearText();
    m_long = made;
    // Short lengths run from 0 to 8, so this mark cannot be mistaken for one.
    m_textLength = kLongText;
}

// Goes by m_textLength, not by m_kind, to decide whether the word holds a block to free. Every
// scalar setter must come through here before it writes the word, or a long text would leak.
void CTValue::ClearText() {
    if (m_textLength == kLongText) PooledText::Free(m_long);
    m_textLength = 0;
}

CTValue::~CTValue() {
    // Read first because the label pointer may sit in the sub-values block, which is freed before
    // the label is dropped. RemoveAllSubvalues keeps that block, hence the separate call to free
    // it.
    const Label* label = TheLabel();
    RemoveAllSubvalues();
    FreeSubvalues(Subs());
    ClearText();
    DropLabel(label);
    if (m_counted) LiveObjects<CTValue>::Gone();
}

namespace {
// The blocks of up to kPooledSubvalues sub-values come from pools, one for each power of two:
// most values with sub-values have one to three (a connection, a composition).
constexpr std::uint32_t kPooledSubvalues = 8;
// Two words of header, then one pointer for each sub-value: with 8-byte pointers a capacity of 4
// takes 16 + 32 = 48 bytes.
constexpr size_t SubvaluesBytes(std::uint32_t capacity) {
    return 2 * sizeof(void*) + capacity * sizeof(CTValue*);
}
constinit CORVEL_THREAD_LOCAL BlockPool g_subvaluesPools[] = {
    BlockPool(SubvaluesBytes(1)), BlockPool(SubvaluesBytes(2)), BlockPool(SubvaluesBytes(4)),
    BlockPool(SubvaluesBytes(8))};
// Allocation and release both choose by capacity, so the capacity stored in a block must be the
// one it was allocated with. A null result means the general heap.
BlockPool* SubvaluesPool(std::uint32_t capacity) {
    switch (capacity) {
        case 1:
            return &g_subvaluesPools[0];
        case 2:
            return &g_subvaluesPools[1];
        case 4:
            return &g_subvaluesPools[2];
        case 8:
            return &g_subvaluesPools[3];
        default:
            return nullptr;
    }
}
}  // namespace

CTValue::Subvalues* CTValue::NewSubvalues(std::uint32_t capacity, const Label* label) {
    // Small requests are rounded up to a pooled size, so 3 becomes 4 and 5 becomes 8; a request
    // for 9 stays 9 and goes to the heap.
    if (capacity <= kPooledSubvalues) capacity = std::bit_ceil(capacity);
    static_assert(offsetof(Subvalues, values) == 2 * sizeof(void*));
    BlockPool* pool = SubvaluesPool(capacity);
    void* block = pool ? pool->Allocate() : ::operator new(SubvaluesBytes(capacity));
    auto* made = static_cast<Subvalues*>(block);
    made->label = label;
    made->size = 0;
    made->capacity = capacity;
    return made;
}

// Frees the block alone. References still listed in it are not released, which lets AppendSubvalue
// move the pointers to a larger block first.
void CTValue::FreeSubvalues(Subvalues* subs) {
    if (!subs) return;
    if (BlockPool* pool = SubvaluesPool(subs->capacity))
        pool->Free(subs);
    else
        ::operator delete(subs);
}

void CTValue::SetLabel(const Label* label) {
    static_assert(alignof(Label) > 1 && alignof(Subvalues) > 1, "the low bit of their addresses is free");
    const Label* old = TheLabel();
    if (Subvalues* subs = Subs())
        subs->label = label;
    else
        m_meta = reinterpret_cast<std::uintptr_t>(label);
    // Setting the label already in place must not delete it. The old one is dropped only after the
    // new one is stored.
    if (old != label) DropLabel(old);
}

// Carries the label across: into the new block, or back into m_meta itself when there is none. The
// added low bit is what TheLabel and Subs test.
void CTValue::SetSubs(Subvalues* subs) {
    const Label* label = TheLabel();
    if (subs) {
        subs->label = label;
        m_meta = reinterpret_cast<std::uintptr_t>(subs) | 1;
    } else {
        m_meta = reinterpret_cast<std::uintptr_t>(label);
    }
}

// Keeps the block for the next sub-values: the library empties and refills its scratch value for
// every attribute it reads.
void CTValue::RemoveAllSubvalues() {
    Subvalues* subs = Subs();
    if (!subs || subs->size == 0) return;
    // Taken out first: releasing a sub-value must never see the list half cleared.
    SetSubs(nullptr);
    // Releasing may destroy a sub-value and, through its destructor, everything below it.
    for (std::uint32_t i = 0; i < subs->size; ++i) subs->values[i]->Release();
    subs->size = 0;
    // A block found here was attached during the releases, so the old one is surplus. Otherwise
    // the emptied block goes back, and SetSubs gives it the label as it is now.
    if (Subs())
        FreeSubvalues(subs);
    else
        SetSubs(subs);
}

// Stores the pointer without taking a reference; that is left to the caller. Capacity goes 2, 4,
// 8, 16, while a full block of 9 made by a copy grows to 18.
void CTValue::AppendSubvalue(CTValue* value) {
    Subvalues* subs = Subs();
    if (!subs || subs->size == subs->capacity) {
        const std::uint32_t size = subs ? subs->size : 0;
        Subvalues* grown = NewSubvalues(size ? 2 * size : 2, TheLabel());
        if (size) std::memcpy(grown->values, subs->values, size * sizeof(CTValue*));
        grown->size = size;
        // SetSubs still reads the label from the old block, so that block is freed after this
        // call.
        SetSubs(grown);
        FreeSubvalues(subs);
        subs = grown;
    }
    subs->values[subs->size++] = value;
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

// Copies the scalar and sub-values but not this value's own name and units. The source may be one
// of this value's sub-values: everything needed is taken from it before the old sub-values are
// released, which could destroy it.
void CTValue::CopyContentFrom(const CTValue& other) {
    Copies copies;
    const Subvalues* from = other.Subs();
    const std::uint32_t n = from ? from->size : 0;
    copies.values.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The copy constructor comes back here for each level, and at these levels names and units
        // are copied as well.
        CTValue* copy = new CTValue(*from->values[i]);
        copy->AddRef();
        copies.values.push_back(copy);  // never grows: reserved
    }
    if (other.m_kind == Kind::Text) {
        SetText(other.GetText());
    } else {
        // Must come before the number is written, since a long text's address lies in the same
        // word.
        ClearText();
        if (other.m_kind == Kind::Integer)
            m_integer = other.m_integer;
        else
            m_number = other.m_number;
    }
    m_kind = other.m_kind;
    Subvalues* room = Subs();
    if (n > (room ? room->capacity : 0)) {
        Subvalues* larger = NewSubvalues(n, TheLabel());
        RemoveAllSubvalues();
        FreeSubvalues(Subs());
        SetSubs(larger);
        room = larger;
    } else {
        RemoveAllSubvalues();
    }
    // The reference each copy holds passes to the block here; clearing the list below keeps the
    // destructor of Copies from releasing it.
    for (CTValue* copy : copies.values) room->values[room->size++] = copy;
    copies.values.clear();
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

// A null pointer gives an empty text, which still counts as a scalar; ClearScalar is the way to
// have none.
void CTValue::SetValue(const char* text) {
    SetValue(text ? std::string_view(text) : std::string_view());
}

void CTValue::SetValue(std::string_view text) {
    SetText(text);
    m_kind = Kind::Text;
}

// The second argument is not read; it sets this overload apart from the one for doubles.
void CTValue::SetValue(long number, int) {
    ClearText();
    m_kind = Kind::Integer;
    m_integer = number;
}

// A parsed number is stored as Number, not Integer, even for "12". Null becomes an empty text, and
// the result is 1 in every case.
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
    AssignInternedUnits(units && *units ? InternText(units) : EmptyInternedText());
}

void CTValue::AssignInternedUnits(const std::string* units) {
    if (!units) units = EmptyInternedText();
    const Label* label = TheLabel();
    if (label->units == units) return;
    // An own label has one user and can be edited in place, which keeps the name's copy. A shared
    // label must not be edited, as the units of every value using it would change, so another one
    // is looked up.
    if (label->own)
        const_cast<Label*>(label)->units = units;  // the value's own: made by NewOwnLabel, not const
    else
        SetLabel(LabelOf(label->name, label->hasName, units));
}

// Null and "" both read back as "", but only "" sets hasName, so GetSubvalueByName("") can find
// the second and not the first. The units carry over to the new label.
void CTValue::SetName(const char* name) {
    SetLabel(
        LabelOf(name && *name ? InternText(name) : EmptyInternedText(), name != nullptr, TheLabel()->units));
}

void CTValue::SetOwnName(const char* name) {
    // An empty name is the interned empty text, as SetName gives it; no name, no name.
    if (!name || !*name) return SetName(name);
    // The new label copies the name before SetLabel drops the old one, so name may point at this
    // value's present name.
    SetLabel(NewOwnLabel(name, TheLabel()->units));
}

CTValue* CTValue::AddSubvalue(double number, const char* name, int) {
    // The handle holds the first reference and the call below adds the parent's; when the handle
    // goes the count falls from 2 to 1. If appending throws, the handle destroys the value.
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
    // With a null name the value keeps whatever name it already has.
    if (name) value->SetName(name);
    AppendSubvalue(value);  // may throw: no reference is taken before it
    value->AddRef();
    return value;
}

CTValue* CTValue::GetSubvalueByName(const char* name) const {
    const Subvalues* subs = Subs();
    if (!name || !subs) return nullptr;
    const std::string_view wanted(name);
    // Runs from the end so that the latest of equal names wins. Testing before decrementing keeps
    // the unsigned index in range: size 3 visits 2, 1, 0, and size 0 visits nothing.
    for (std::uint32_t i = subs->size; i-- > 0;) {
        const Label* label = subs->values[i]->TheLabel();
        if (label->hasName && std::string_view(*label->name) == wanted) return subs->values[i];
    }
    return nullptr;
}

double CTValue::OtherAsDouble() const {
    switch (m_kind) {
        case Kind::Number:
            return m_number;
        case Kind::Integer:
            return static_cast<double>(m_integer);
        case Kind::Text: {
            double number = 0.0;
            const std::string_view text = GetText();
            char buffer[64];
            // The parser is given NUL-terminated text, which GetText does not promise. Up to 63
            // bytes fit here with the NUL; longer texts take a temporary string.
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
    // Returned directly, since a detour through double could round a large integer.
    if (m_kind == Kind::Integer) return m_integer;
    double d = GetAsDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, gives 0 like the
    // infinities and values outside the bounds. The rest are cut toward zero: -2.7 gives -2.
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

// Returns 0 for a missing or zero-sized buffer, which stays unwritten, and also for a value
// without a scalar. Integers and non-finite numbers take the slower way through the string form.
short CTValue::GetAsString(char* buffer, int, size_t size) const {
    if (!buffer || size == 0) return 0;
    // Texts and numbers are copied without a string of their own in between: the library reads
    // names back this way for every stream it connects.
    if (m_kind == Kind::Text) {
        CopyBounded(buffer, size, GetText());
    } else if (m_kind == Kind::Number && std::isfinite(m_number)) {
        char text[64];
        // The writer returns the end of what it wrote, so the difference is the length and no NUL
        // is needed.
        CopyBounded(buffer, size, std::string_view(text, WriteShortestNumber(text, m_number) - text));
    } else {
        CopyBounded(buffer, size, GetAsString());
    }
    return HasValue();
}

double* CTValue::BuildVectorRepresentation(int, double* array, size_t bytes) const {
    if (!array) return nullptr;
    // Whole doubles only: 20 bytes with 3 sub-values gives min(2, 3) = 2, and the rest of the
    // array is left as it was. Without a block the count is 0, so the loop never follows a null
    // Subs().
    size_t n = std::min(bytes / sizeof(double), static_cast<size_t>(GetSubvalueCount()));
    for (size_t i = 0; i < n; ++i) array[i] = Subs()->values[i]->GetAsDouble();
    return array;
}
