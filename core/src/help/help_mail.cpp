/*
 * Turns a support message or feedback text into a mail draft with a ready mailto link. Both entry
 * points trim and check the text first, then append version details, choose a subject and hand
 * over to mail_draft, which encodes the link and measures it. Nothing is sent here; a text that is
 * too short is refused with a CoreError instead of giving a draft.
 */
#include <unicode/utf8.h>

#include "store/core_error.h"
#include "help/help.h"
#include "localization/localization.h"
#include "shared/text_helpers.h"

#ifndef QUENBAR_SUPPORT_ADDRESS
#error "QUENBAR_SUPPORT_ADDRESS names the maker's support mailbox; the build sets it"
#endif

namespace quenbar::help {
namespace {

// Counted in UTF-16 code units, while longest_link counts the bytes of the finished, encoded link.
constexpr uint32_t longest_message = 4000;
constexpr size_t longest_link = 1800;

// The subject words stay in English whatever the interface language.
const char* topic_subject(SupportTopic topic) {
    switch (topic) {
        case SupportTopic::somethingIsntWorking: return "Something isn't working";
        case SupportTopic::anIdea: return "An idea";
        case SupportTopic::somethingElse: break;
    }
    // Reached by somethingElse and by a value outside the listed cases, so a subject word is
    // always returned.
    return "Something else";
}

const char* category_subject(FeedbackCategory category) {
    switch (category) {
        case FeedbackCategory::idea: return "idea";
        case FeedbackCategory::bug: return "bug";
        case FeedbackCategory::loveIt: return "love";
        case FeedbackCategory::other: break;
    }
    return "other";
}

// Line breaks of the link are CR LF, whichever the body used.
std::string crlf_lines(const std::string& body) {
    std::string lf;
    for (size_t i = 0; i < body.size(); ++i) {
        // Drops the CR of a CR LF pair so that the second pass does not double it: "a\r\nb\nc"
        // becomes "a\r\nb\r\nc". A CR with no LF after it is kept.
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        lf += body[i];
    }
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string trim_message(const std::string& message) {
    const std::string_view trimmed = text_helpers::trim_white_space(message);
    const auto length = static_cast<int32_t>(trimmed.size());
    int32_t i = 0;
    uint32_t units = 0;
    while (i < length) {
        // U8_NEXT moves i past the character, so its start is kept for the cut.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(trimmed.data(), i, length, c);
        // A character above U+FFFF takes two units. With 3999 units counted, an emoji would make
        // 4001, so the cut falls before it and 3999 remain.
        units += c > 0xFFFF ? 2 : 1;
        if (units > longest_message) return std::string(trimmed.substr(0, static_cast<size_t>(start)));
    }
    return std::string(trimmed);
}

std::string percent_encode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte from 0x80 up gives an index of 8 to 15 in the shift below, not a
    // negative one.
    for (unsigned char b : text) {
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           std::string_view("-._~!'()*").find(static_cast<char>(b)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

MailDraft mail_draft(const std::string& subject, const std::string& body) {
    const std::string to = QUENBAR_SUPPORT_ADDRESS;
    MailDraft draft{to, subject, body, "", false};
    // The line breaks are changed for the link alone; draft.body keeps the caller's.
    draft.url = "mailto:" + to + "?subject=" + percent_encode(subject) + "&body=" + percent_encode(crlf_lines(body));
    // The link is filled in even when it does not fit. Encoding triples a byte, so 300 two-byte
    // letters already take all 1800.
    draft.fits = draft.url.size() <= longest_link;
    return draft;
}

MailDraft support_email(const std::string& message, const std::optional<SupportTopic>& topic,
                        const std::optional<Diagnostics>& diagnostics) {
    std::string body = trim_message(message);
    if (body.empty()) throw CoreError::refused(localization::text("Write a message first."));
    // Added after the trimming, so the diagnostics do not count towards the message limit.
    if (diagnostics) {
        body += "\n\nQuenbar " + diagnostics->appVersion + " on " + diagnostics->osName + " " + diagnostics->osVersion +
                "\nRecent errors:\n";
        std::string errors;
        for (const std::string& error : diagnostics->recentErrors) {
            if (!errors.empty()) errors += '\n';
            errors += error;
        }
        body += diagnostics->recentErrors.empty() ? "(none)" : errors;
    }
    const std::string subject =
        topic ? std::string("Quenbar support \u00B7 ") + topic_subject(*topic) : std::string("Quenbar support");
    return mail_draft(subject, body);
}

MailDraft feedback_email(const std::optional<FeedbackCategory>& category, const std::string& text,
                         const std::string& version, const std::string& system) {
    const std::string trimmed = trim_message(text);
    // A single "a" is refused, but one emoji passes, as it counts as two units.
    if (text_helpers::utf16_length(trimmed) < 2)
        throw CoreError::refused(localization::text("Please enter your feedback."));
    const std::string subject = category ? std::string("Quenbar feedback \u00B7 ") + category_subject(*category)
                                         : std::string("Quenbar feedback");
    return mail_draft(subject, trimmed + "\n\nQuenbar " + version + " on " + system);
}

}  // namespace quenbar::help
