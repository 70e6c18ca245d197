/*
 * Reads account records out of JSON, writes them back, and works out which plan label, project
 * limit and editing rights hold at a given time. The small readers at the top check one key at a
 * time and throw on the first mismatch, so a caller gets a whole record or an exception. The
 * time-dependent AccountSummary methods share freePeriod as their switch to the free values. The
 * toJson functions write the same keys the readers expect, so a summary can be written and read
 * back unchanged.
 */
#include "account_service/AccountRecords.h"

#include <QDateTime>
#include <stdexcept>

#include "text/UiText.h"

using nlohmann::json;

namespace {

// Throwing lets the readers be nested in one expression; decoded in AccountTransport.cpp catches
// the exception and drops its text.
[[noreturn]] void wrongType(const char* key) {
    throw std::runtime_error(std::string("The reply's \"") + key + "\" has the wrong type.");
}

const json& member(const json& object, const char* key) {
    if (!object.is_object()) wrongType(key);
    const auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error(std::string("The reply has no \"") + key + "\".");
    return *it;
}

// A null counts as missing, so an optional field may be sent either way; a value of the wrong type
// still throws in the reader called next.
bool present(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

std::string text(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_string()) wrongType(key);
    return value.get<std::string>();
}

bool flag(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_boolean()) wrongType(key);
    return value.get<bool>();
}

// A real such as 5.0 is not an integer here.
int64_t integer(const json& object, const char* key) {
    const json& value = member(object, key);
    // The parser stores non-negative integers as unsigned, so they are handled here. The bound
    // keeps the cast from turning 9223372036854775808 into a negative number.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > uint64_t(INT64_MAX)) wrongType(key);
        return int64_t(value.get<uint64_t>());
    }
    if (!value.is_number_integer()) wrongType(key);
    return value.get<int64_t>();
}

std::optional<int64_t> optionalInteger(const json& object, const char* key) {
    return present(object, key) ? std::optional(integer(object, key)) : std::nullopt;
}

std::optional<bool> optionalFlag(const json& object, const char* key) {
    return present(object, key) ? std::optional(flag(object, key)) : std::nullopt;
}

// Leaves the key out instead of writing null; on reading, a missing key becomes an empty optional
// again.
template <typename T>
void putOptional(json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// Only white space starts a new word: "PRO plus" becomes "Pro Plus", but "own_key" would become
// "Own_key", which is why planLabel handles that plan itself.
QString capitalizedWords(const QString& plan) {
    QString out = plan.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else {
            if (start) c = c.toUpper();
            start = false;
        }
    }
    return out;
}

}  // namespace

// False when there is no end time, so the ordinary limit and rights then stay in force.
bool AccountSummary::freePeriod(double nowSeconds) const {
    return localModelsUntil && double(*localModelsUntil) <= nowSeconds;
}

QString AccountSummary::planLabel(double nowSeconds) const {
    // Comparing the optional with true makes an absent flag count as not paused. The paused text
    // replaces the plan name and the refresh note alike.
    if (subscriptionPaused == true) return uiText("Subscription paused");
    const QString name = QString::fromStdString(plan);
    QString label = name == QStringLiteral("own_key") ? QStringLiteral("Own Key") : capitalizedWords(name);
    if (freePeriod(nowSeconds)) label += QStringLiteral(" · refresh to confirm");
    return label;
}

std::optional<int64_t> AccountSummary::editableProjectLimit(double nowSeconds) const {
    // After the period an absent freeProjectLimit is returned as absent; projectLimit does not
    // stand in for it.
    return freePeriod(nowSeconds) ? freeProjectLimit : projectLimit;
}

bool AccountSummary::isEditable(const AccountBook& book, double nowSeconds) const {
    if (!freePeriod(nowSeconds)) return book.writable;
    // Past the period `writable` no longer counts. Without writableOnFree only a sample stays
    // editable, and an explicit false closes even a sample.
    return book.writableOnFree.value_or(book.isSample);
}

// The pointer leads into `projects`, so it is good only until that vector changes or the summary
// is destroyed. Duplicate ids are not refused on reading; the first match wins.
const AccountBook* AccountSummary::book(const std::string& bookId) const {
    for (const auto& entry : projects)
        if (entry.id == bookId) return &entry;
    return nullptr;
}

AccountSummary accountSummaryFrom(const json& object) {
    AccountSummary out;
    out.id = text(object, "id");
    out.email = text(object, "email");
    out.plan = text(object, "plan");
    out.credits = optionalInteger(object, "credits");
    out.projectLimit = optionalInteger(object, "projectLimit");
    out.freeProjectLimit = optionalInteger(object, "freeProjectLimit");
    out.localModelsUntil = optionalInteger(object, "localModelsUntil");
    const json& projects = member(object, "projects");
    // An empty array is accepted, while a missing or null list fails the record. So does one bad
    // book, since its exception leaves the loop.
    if (!projects.is_array()) wrongType("projects");
    for (const json& entry : projects) {
        AccountBook book;
        book.id = text(entry, "id");
        book.title = text(entry, "title");
        book.revision = text(entry, "revision");
        book.isSample = flag(entry, "isSample");
        book.writable = flag(entry, "writable");
        book.writableOnFree = optionalFlag(entry, "writableOnFree");
        out.projects.push_back(std::move(book));
    }
    out.suggestAllowance = optionalInteger(object, "suggestAllowance");
    out.subscriptionPaused = optionalFlag(object, "subscriptionPaused");
    return out;
}

AccountCredential accountCredentialFrom(const json& object) {
    return {text(object, "token"), text(object, "accountId")};
}

AccountPair accountPairFrom(const json& object) {
    return {text(object, "code"), integer(object, "expiresIn"), integer(object, "interval")};
}

json toJson(const AccountSummary& summary) {
    json out = {{"id", summary.id}, {"email", summary.email}, {"plan", summary.plan}};
    putOptional(out, "credits", summary.credits);
    putOptional(out, "projectLimit", summary.projectLimit);
    putOptional(out, "freeProjectLimit", summary.freeProjectLimit);
    putOptional(out, "localModelsUntil", summary.localModelsUntil);
    json projects = json::array();
    for (const auto& book : summary.projects) {
        json entry = {{"id", book.id},         {"title", book.title},      {"revision", book.revision},
                      {"isSample", book.isSample}, {"writable", book.writable}};
        putOptional(entry, "writableOnFree", book.writableOnFree);
        projects.push_back(std::move(entry));
    }
    out["projects"] = std::move(projects);
    putOptional(out, "suggestAllowance", summary.suggestAllowance);
    putOptional(out, "subscriptionPaused", summary.subscriptionPaused);
    return out;
}

json toJson(const AccountCredential& credential) {
    return {{"token", credential.token}, {"accountId", credential.accountId}};
}

// Wall-clock time with the milliseconds kept as a fraction: 1500 ms gives 1.5. Setting the system
// clock therefore shifts what freePeriod answers.
double accountNowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
