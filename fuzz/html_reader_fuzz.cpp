// Stored chapter HTML may come from anywhere (imports, pastes, model output): the
// tokenizer and the readers must take any bytes. Once a document has been through
// the writer and the reader, it is in canonical form and must survive another
// write and read unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/document.h"
#include "text/html.h"
#include "text/html_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    quenbar::document::HtmlTokenizer tokenizer(input);
    std::size_t before = input.size();
    while (auto token = quenbar::document::next_html_token(tokenizer)) {
        if (tokenizer.rest().size() >= before) std::abort();  // every token consumes input
        before = tokenizer.rest().size();
    }

    quenbar::html::fragment_blocks(input, false);
    quenbar::html::fragment_blocks(input, true);

    quenbar::Document read = quenbar::document::from_html(input);
    quenbar::Document canonical = quenbar::document::from_html(quenbar::document::to_html(read));
    if (quenbar::document::from_html(quenbar::document::to_html(canonical)) != canonical) std::abort();
    return 0;
}
