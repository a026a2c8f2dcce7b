/*
 * Converts a put policy between its JSON form and the members of PutPolicy. A table gives each
 * field's key, type and whether it is required, and visitFields() pairs the rows with the members;
 * fromJson() and toJson() both run over this pairing, so they agree on keys and order. The
 * conversion of a value is picked by overload from the member's type. Keys outside the table are
 * ignored on reading and therefore do not come back on writing.
 */
#include "qiniu/base/auth/put_policy.h"

#include "model/json_reader.h"
#include "qiniu/base/storage/error/program_error.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// Field descriptions, in the order of the policy's JSON form.
enum class Type { Text, Integer, Bool };

// `type` must suit the member bound to the row in visitFields(): hasType() checks the JSON by the
// row, but assign() is chosen by the member, so a mismatch would let through a value the
// assignment can't take.
struct Field
{
    const char *key;
    Type type;
    bool required;
};

// Rows are reached by index, so adding, removing or moving one means changing visitFields() as
// well.
constexpr Field kPolicyFields[] = {
    {"scope", Type::Text, true},
    {"deadline", Type::Integer, true},
    {"isPrefixalScope", Type::Integer, false},
    {"insertOnly", Type::Integer, false},
    {"endUser", Type::Text, false},
    {"returnUrl", Type::Text, false},
    {"returnBody", Type::Text, false},
    {"callbackUrl", Type::Text, false},
    {"callbackHost", Type::Text, false},
    {"callbackBody", Type::Text, false},
    {"callbackBodyType", Type::Text, false},
    {"persistentOps", Type::Text, false},
    {"persistentNotifyUrl", Type::Text, false},
    {"persistentPipeline", Type::Text, false},
    {"forceSaveKey", Type::Bool, false},
    {"saveKey", Type::Text, false},
    {"fsizeMin", Type::Integer, false},
    {"fsizeLimit", Type::Integer, false},
    {"detectMime", Type::Integer, false},
    {"mimeLimit", Type::Text, false},
    {"fileType", Type::Integer, false},
};

// Binds each field to its member, in table order.
template <typename Policy, typename Visit>
void visitFields(Policy &p, Visit visit)
{
    // Policy is deduced as const when toJson() calls and as non-const for fromJson(), so one list
    // serves reading and writing. The order of these calls is the order of the keys written, as
    // ordered_json keeps insertion order.
    visit(kPolicyFields[0], p.scope);
    visit(kPolicyFields[1], p.deadline);
    visit(kPolicyFields[2], p.isPrefixalScope);
    visit(kPolicyFields[3], p.insertOnly);
    visit(kPolicyFields[4], p.endUser);
    visit(kPolicyFields[5], p.returnUrl);
    visit(kPolicyFields[6], p.returnBody);
    visit(kPolicyFields[7], p.callbackUrl);
    visit(kPolicyFields[8], p.callbackHost);
    visit(kPolicyFields[9], p.callbackBody);
    visit(kPolicyFields[10], p.callbackBodyType);
    visit(kPolicyFields[11], p.persistentOps);
    visit(kPolicyFields[12], p.persistentNotifyUrl);
    visit(kPolicyFields[13], p.persistentPipeline);
    visit(kPolicyFields[14], p.forceSaveKey);
    visit(kPolicyFields[15], p.saveKey);
    visit(kPolicyFields[16], p.fsizeMin);
    visit(kPolicyFields[17], p.fsizeLimit);
    visit(kPolicyFields[18], p.detectMime);
    visit(kPolicyFields[19], p.mimeLimit);
    visit(kPolicyFields[20], p.fileType);
}

bool hasType(const Json &value, Type type)
{
    switch (type) {
    case Type::Text: return value.is_string();
    // Reals are turned away, even 20.0, and so is an integer for which wholeNumber() gives no
    // value. The fallback to 0 in assign() therefore never hides a number that failed this check.
    case Type::Integer: return value.is_number_integer() && JsonReader::wholeNumber(value);
    case Type::Bool: return value.is_boolean();
    }
    return false;
}

void assign(const Json &value, QString &out) { out = QString::fromStdString(value.get<std::string>()); }
void assign(const Json &value, qint64 &out) { out = JsonReader::wholeNumber(value).value_or(0); }
void assign(const Json &value, bool &out) { out = value.get<bool>(); }
// Fills a plain T by the matching overload and then stores it, so a field found in the JSON sets
// its optional even when it is 0, false or an empty text.
template <typename T>
void assign(const Json &value, std::optional<T> &out)
{
    T v{};
    assign(value, v);
    out = v;
}

Json toJsonValue(const QString &v) { return v.toStdString(); }
Json toJsonValue(qint64 v) { return v; }
Json toJsonValue(bool v) { return v; }

// Being more specialised, this overload wins for optional members; a plain member falls to the one
// below and counts as present whatever it holds.
template <typename T>
bool isPresent(const std::optional<T> &v) { return v.has_value(); }
template <typename T>
bool isPresent(const T &) { return true; }
// Dereferences without a check, so isPresent() has to be asked first, as toJson() does.
template <typename T>
Json valueOf(const std::optional<T> &v) { return toJsonValue(*v); }
template <typename T>
Json valueOf(const T &v) { return toJsonValue(v); }

} // namespace

Outcome<PutPolicy> PutPolicy::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Outcome<PutPolicy>::failure(ProgramError::make(QStringLiteral("put policy is not an object")));
    PutPolicy policy;
    QString problem;
    visitFields(policy, [&](const Field &field, auto &member) {
        // visitFields() can't be stopped halfway, so after the first problem the remaining visits
        // return at once and the message names the first bad field in table order.
        if (!problem.isEmpty())
            return;
        const auto it = json.find(field.key);
        // An explicit null counts as a missing field: an optional member stays unset, a required
        // one is a problem.
        if (it == json.end() || it->is_null()) {
            if (field.required)
                problem = QStringLiteral("put policy has no %1").arg(QLatin1String(field.key));
            return;
        }
        // Nothing is converted between types: a deadline given as the text "3600" is refused, even
        // where a number could be read from it.
        if (!hasType(*it, field.type)) {
            problem = QStringLiteral("put policy's %1 has the wrong type").arg(QLatin1String(field.key));
            return;
        }
        assign(*it, member);
    });
    if (!problem.isEmpty())
        return Outcome<PutPolicy>::failure(ProgramError::make(problem));
    return Outcome<PutPolicy>::success(std::move(policy));
}

nlohmann::ordered_json PutPolicy::toJson() const
{
    Json json = Json::object();
    visitFields(*this, [&](const Field &field, const auto &member) {
        // An unset optional is left out and not written as null, while one set to 0 or false is
        // written.
        if (isPresent(member))
            json[field.key] = valueOf(member);
    });
    return json;
}

QString PutPolicy::getBucket() const
{
    // The first colon ends the bucket, so "photos:a:b.jpg" gives "photos"; a scope without a colon
    // is the bucket as a whole.
    const qsizetype colon = scope.indexOf(QLatin1Char(':'));
    return colon < 0 ? scope : scope.left(colon);
}

} // namespace vantrel
