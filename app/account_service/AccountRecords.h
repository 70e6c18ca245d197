#pragma once
// The records the account service sends and takes, read and written as JSON with
// nlohmann-json: integers must arrive as integers, a missing required key or a value of
// another type fails the whole record, unknown keys are ignored.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

struct AccountBook {
    std::string id;
    std::string title;
    std::string revision;
    bool isSample = false;
    bool writable = false;
    std::optional<bool> writableOnFree;
    bool operator==(const AccountBook&) const = default;
};

struct AccountSummary {
    std::string id;
    std::string email;
    std::string plan;
    std::optional<int64_t> credits;
    std::optional<int64_t> projectLimit;
    std::optional<int64_t> freeProjectLimit;
    std::optional<int64_t> localModelsUntil;
    std::vector<AccountBook> projects;
    std::optional<int64_t> suggestAllowance;
    std::optional<bool> subscriptionPaused;
    bool operator==(const AccountSummary&) const = default;

    // Whether the local-models period has passed at `nowSeconds`; equal counts as passed.
    bool freePeriod(double nowSeconds) const;
    QString planLabel(double nowSeconds) const;
    std::optional<int64_t> editableProjectLimit(double nowSeconds) const;
    bool isEditable(const AccountBook& book, double nowSeconds) const;
    const AccountBook* book(const std::string& id) const;
};

struct AccountCredential {
    std::string token;
    std::string accountId;
    bool operator==(const AccountCredential&) const = default;
};

struct AccountPair {
    std::string code;
    int64_t expiresIn = 0;
    int64_t interval = 0;
};

struct AccountProjectReply {
    std::string revision;
    std::string document;  // the online book document as JSON text
    bool isSample = false;
};

struct SavedAccount {
    AccountCredential credential;
    AccountSummary summary;
};

// Readers throw std::exception on a record that does not match.
AccountSummary accountSummaryFrom(const nlohmann::json& json);
AccountCredential accountCredentialFrom(const nlohmann::json& json);
AccountPair accountPairFrom(const nlohmann::json& json);
nlohmann::json toJson(const AccountSummary& summary);
nlohmann::json toJson(const AccountCredential& credential);

// The current time in seconds since 1970, as the rights and labels compare it.
double accountNowSeconds();
