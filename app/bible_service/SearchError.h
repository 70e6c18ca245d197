#pragma once
// Meaning search cannot run in a language this computer has no sentence model for.

#include <stdexcept>
#include <string>

class SearchError : public std::runtime_error {
public:
    // `message` is the whole text for the writer; `language` the display name it names.
    SearchError(const std::string& message, std::string language)
        : std::runtime_error(message), language_(std::move(language)) {}
    const std::string& language() const { return language_; }

private:
    std::string language_;
};
