#pragma once
// The models a writer action may be paid for with account credits, as a screen holds
// them: the account's price list, still loading, the service's own choice at 1 credit
// when it has no list, or nothing to offer.

#include <QString>
#include <optional>
#include <variant>
#include <vector>

struct CreditWritingModel {
    QString id;  // "automatic" for the service's own choice
    QString label;
    int credits = 0;  // per run
    bool operator==(const CreditWritingModel&) const = default;
};

// The account service's price list: its models and the features it prices.
struct CreditWritingCatalog {
    std::vector<CreditWritingModel> models;
    std::vector<QString> features;
};

struct CreditWritingOptions {
    struct Available {
        std::vector<CreditWritingModel> models;
        bool operator==(const Available&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct LegacyAutomatic {
        bool operator==(const LegacyAutomatic&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    std::variant<Available, Loading, LegacyAutomatic, Unavailable> value = Loading{};

    bool loading() const { return std::holds_alternative<Loading>(value); }
    bool operator==(const CreditWritingOptions&) const = default;

    // The model a credit request runs: the chosen one, else the automatic one, else none;
    // none unless the prices are available.
    std::optional<CreditWritingModel> selectedModel(const QString& chosenId) const {
        const auto* available = std::get_if<Available>(&value);
        if (!available) return std::nullopt;
        for (const auto& model : available->models)
            if (model.id == chosenId) return model;
        for (const auto& model : available->models)
            if (model.id == QStringLiteral("automatic")) return model;
        return std::nullopt;
    }
};
