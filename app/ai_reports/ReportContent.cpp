/*
 * Turns JSON into an immutable tree whose leaves are display texts, and offers lookups on it.
 * Decode parses the text and fromJson walks the result, building each node through the text, array
 * and object factories. Object sorts and merges the members, so the lookups and key lists see
 * unique keys in a fixed order. Copies of a ReportContent share one node, which makes passing them
 * by value cheap. The two free functions at the end word keys and numbers for display.
 */
#include "ai_reports/ReportContent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <variant>

#include "text/UiText.h"

// The order of the alternatives must match the Kind enum, because kind() casts the variant's index
// straight to it.
struct ReportContent::Node {
    std::variant<QString, std::vector<ReportContent>, std::vector<Member>> value;
};

namespace {

// UTF-16 order puts U+E000–U+FFFF after the astral planes; keys sort by code point.
bool codePointLess(const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); }

// Recurses through lists and records, so nesting in the JSON becomes nesting of nodes. A value
// with no display form ends in DecodeError, which abandons the whole tree.
ReportContent fromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return ReportContent::text(value.toString());
    case QJsonValue::Double: return ReportContent::text(reportNumberText(value.toDouble()));
    // Fixed words, not translated.
    case QJsonValue::Bool: return ReportContent::text(value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    case QJsonValue::Array: {
        std::vector<ReportContent> elements;
        for (const QJsonValue& element : value.toArray()) elements.push_back(fromJson(element));
        return ReportContent::array(std::move(elements));
    }
    // Null stays visible as a dash instead of vanishing, so its key still appears with something
    // beside it.
    case QJsonValue::Null: return ReportContent::text(QStringLiteral("\u2014"));
    case QJsonValue::Object: {
        std::vector<ReportContent::Member> members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) members.emplace_back(it.key(), fromJson(it.value()));
        return ReportContent::object(std::move(members));
    }
    case QJsonValue::Undefined: break;
    }
    throw ReportContent::DecodeError(uiText("The data couldn’t be read because it isn’t in the correct format.").toStdString());
}

// The accessors return references, so a node of another kind needs an empty list that outlives the
// call.
const std::vector<ReportContent>& noElements() {
    static const std::vector<ReportContent> none;
    return none;
}

const std::vector<ReportContent::Member>& noMembers() {
    static const std::vector<ReportContent::Member> none;
    return none;
}

}  // namespace

ReportContent ReportContent::text(QString text) { return ReportContent(std::make_shared<Node>(Node{std::move(text)})); }

ReportContent ReportContent::array(std::vector<ReportContent> elements) {
    return ReportContent(std::make_shared<Node>(Node{std::move(elements)}));
}

ReportContent ReportContent::object(std::vector<Member> members) {
    // Stable, so of two equal keys the later one stays last and wins below.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return codePointLess(a.first, b.first); });
    std::vector<Member> unique;
    // Sorting has put equal keys side by side, so comparing with the last kept member is enough.
    // Members b=1, a=2, b=3 sort to a=2, b=1, b=3 and end as a=2, b=3.
    for (auto& member : members) {
        if (!unique.empty() && unique.back().first == member.first)
            unique.back().second = std::move(member.second);
        else
            unique.push_back(std::move(member));
    }
    return ReportContent(std::make_shared<Node>(Node{std::move(unique)}));
}

ReportContent ReportContent::decode(const QString& json) {
    // The reader takes only a list or a record at the top, so the value is read as the
    // one element of a list; any other count means the text was not one value.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + json.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError) throw DecodeError(error.errorString().toStdString());
    const QJsonArray wrapped = document.array();
    // Empty input becomes "[]" with no element, and "1,2" becomes "[1,2]" with two. Both parse
    // without error, so only this count rejects them.
    if (wrapped.size() != 1)
        throw DecodeError(uiText("The data couldn’t be read because it isn’t in the correct format.").toStdString());
    return fromJson(wrapped.at(0));
}

ReportContent::Kind ReportContent::kind() const { return Kind(node_->value.index()); }

const QString& ReportContent::textPayload() const {
    static const QString none;
    const auto* text = std::get_if<QString>(&node_->value);
    return text ? *text : none;
}

const std::vector<ReportContent>& ReportContent::elements() const {
    const auto* elements = std::get_if<std::vector<ReportContent>>(&node_->value);
    return elements ? *elements : noElements();
}

const std::vector<ReportContent::Member>& ReportContent::members() const {
    const auto* members = std::get_if<std::vector<Member>>(&node_->value);
    return members ? *members : noMembers();
}

// The pointer refers into the shared node, so it is valid only while some ReportContent still
// holds that node.
const ReportContent* ReportContent::member(const QString& key) const {
    for (const Member& member : members())
        if (member.first == key) return &member.second;
    return nullptr;
}

std::optional<QString> ReportContent::textValue(const QString& key) const {
    const ReportContent* found = member(key);
    if (!found || !found->isText()) return std::nullopt;
    return found->textPayload();
}

// The order of the keys decides which member wins. An empty or non-text member is passed over, so
// an empty title beside the name "Mira" gives "Mira".
std::optional<QString> ReportContent::displayTitle() const {
    static const char* const keys[] = {"title",     "name",  "currentTitle", "chapterTitle", "chapter",
                                       "characterName", "character", "scene", "issue",  "label",
                                       "question",  "phrase", "criterion", "area", "stage"};
    for (const char* key : keys) {
        const auto value = textValue(QString::fromLatin1(key));
        if (value && !value->isEmpty()) return value;
    }
    return std::nullopt;
}

QStringList ReportContent::sortedKeys() const {
    QStringList keys;
    for (const Member& member : members()) keys << member.first;
    return keys;
}

QString reportKeyLabel(const QString& key) {
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    QString label = key;
    // Splits only where a plain lower-case letter meets a capital: "queryURL" becomes "query URL",
    // while "chapter2Title" is not split, as a digit stands before the capital.
    label.replace(camel, QStringLiteral("\\1 \\2"));
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (label.isEmpty()) return label;
    // The first character may be a surrogate pair, and its capital more than one character.
    const int first = label.at(0).isHighSurrogate() && label.size() > 1 ? 2 : 1;
    return label.left(first).toUpper() + label.mid(first);
}

// Rounds by scaling: 2.71828 becomes 2718 after the multiplication and 2.718 after the division.
// Values of 1e15 and beyond are left as they are, since scaling numbers that large could alter
// their digits.
QString reportNumberText(double value) {
    // At most three fraction digits, as a decimal formatter writes by default.
    double shown = std::abs(value) < 1e15 ? std::round(value * 1000) / 1000 : value;
    // A small negative such as -0.0004 rounds to negative zero, which compares equal to 0 and is
    // replaced here.
    if (shown == 0) shown = 0;  // no "-0"
    // The shortest form writes no padding zeros, so 3.0 reads "3" and 2.5 keeps one digit.
    return QLocale().toString(shown, 'f', QLocale::FloatingPointShortest);
}
