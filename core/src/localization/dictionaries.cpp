// The 17 dictionaries, each built on the first use of its language.

#include <array>

#include "localization/localization.h"
#include "localization/packed_dictionary.h"
#include "localization_data.h"

namespace quenbar::localization {
namespace {

// Pairs a language code with its packed dictionary.
struct Slot {
    std::string_view code;
    PackedDictionary dictionary;
};

// The table is a function-local static: it is set up on the first call, which C++ makes safe
// across threads, and then lives until the program ends. Its size is fixed at 17, so adding a
// language means changing that number in both places as well as adding a row.
std::array<Slot, 17>& slots() {
    static std::array<Slot, 17> table{{
        {"ar", PackedDictionary(embedded::dictionary_ar())},
        {"zh", PackedDictionary(embedded::dictionary_zh())},
        {"zh-tw", PackedDictionary(embedded::dictionary_zh_tw())},
        {"es", PackedDictionary(embedded::dictionary_es())},
        {"de", PackedDictionary(embedded::dictionary_de())},
        {"fr", PackedDictionary(embedded::dictionary_fr())},
        {"pt", PackedDictionary(embedded::dictionary_pt())},
        {"hi", PackedDictionary(embedded::dictionary_hi())},
        {"ko", PackedDictionary(embedded::dictionary_ko())},
        {"it", PackedDictionary(embedded::dictionary_it())},
        {"ru", PackedDictionary(embedded::dictionary_ru())},
        {"vi", PackedDictionary(embedded::dictionary_vi())},
        {"ja", PackedDictionary(embedded::dictionary_ja())},
        {"nl", PackedDictionary(embedded::dictionary_nl())},
        {"pl", PackedDictionary(embedded::dictionary_pl())},
        {"id", PackedDictionary(embedded::dictionary_id())},
        {"ro", PackedDictionary(embedded::dictionary_ro())},
    }};
    return table;
}

}  // namespace

// Codes are compared exactly, case included, with no fallback from a regional code to its base:
// "zh-tw" finds its own row, while "zh-TW" finds none. English has no row, so it gives a null
// pointer, which callers must handle.
const Dictionary* dictionary(std::string_view language) {
    for (Slot& slot : slots()) {
        if (slot.code == language) return &slot.dictionary.get();
    }
    return nullptr;
}

}  // namespace quenbar::localization
