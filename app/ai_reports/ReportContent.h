#pragma once
// A report's stored JSON as the screens show it: a tree of texts, lists and keyed
// records whose leaves are all display text. Numbers, booleans and null become text
// while decoding, so no view deals with them. Read only; there is no encoder.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class ReportContent {
public:
    enum class Kind { text, array, object };
    using Member = std::pair<QString, ReportContent>;

    // The reader's own wording of why the text is not JSON.
    struct DecodeError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static ReportContent text(QString text);
    static ReportContent array(std::vector<ReportContent> elements);
    // A key given twice keeps its last value.
    static ReportContent object(std::vector<Member> members);
    // One JSON value, or DecodeError; nothing partial.
    static ReportContent decode(const QString& json);

    Kind kind() const;
    bool isText() const { return kind() == Kind::text; }
    bool isArray() const { return kind() == Kind::array; }
    bool isObject() const { return kind() == Kind::object; }
    // The text of a text node; empty for the others.
    const QString& textPayload() const;
    // The elements of a list; empty for the others.
    const std::vector<ReportContent>& elements() const;
    // The members of a record in display order; empty for the others.
    const std::vector<Member>& members() const;
    const ReportContent* member(const QString& key) const;

    // The member's text when it is a text; an empty text stays an empty text.
    std::optional<QString> textValue(const QString& key) const;
    // The first non-empty text of the usual title members.
    std::optional<QString> displayTitle() const;
    // Keys in code-point order, whatever order the reply or the schema had.
    QStringList sortedKeys() const;

private:
    struct Node;
    explicit ReportContent(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

// "retroactiveMeaning" reads "Retroactive Meaning", "power_systems" reads "Power systems".
QString reportKeyLabel(const QString& key);
// A number as decoding writes it: the locale's separators, no fraction for whole values.
QString reportNumberText(double value);
