/*
 * Loads a TOML policy into rules and checks a file's JSON entry against them. LoadPolicy reads the
 * file under a size cap and ParsePolicy parses the TOML; Loader then checks each [[rule]] (its
 * applies kind, its field against the key paths gathered from the embedded JSON schema, severity,
 * missing, and exactly one operator whose value has the right type) and compiles `matches`
 * expressions with PCRE2. Check runs each rule over the entry, or over each stream of the rule's
 * kind, through Visit and Keeps, and collects every broken value as a Failure. VerdictJson,
 * FailureText and VerdictLine render the verdict. The schema's field lists are built on first use
 * and shared by every load.
 */
#include "policy/Policy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

// Must be defined before pcre2.h to select the 8-bit code-unit functions, which take the
// std::string bytes directly.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <toml++/toml.h>

namespace kelvara::policy {

// The JSON schema whose key paths are the only fields a rule may name.
extern const char kSchemaText[];

// PCRE2 rather than std::regex: libstdc++'s matcher recurses once per character, and a text of
// a few thousand bytes from a file's INFO list overflows the stack. PCRE2 keeps its backtracking
// on the heap, under a limit.
struct Pattern {
    pcre2_code* code = nullptr;
    ~Pattern() { pcre2_code_free(code); }
};

namespace {

// The last key of a schema path under which any single key name is accepted.
constexpr std::string_view kAnyKey = "*";
// Far beyond any policy a person writes.
constexpr std::size_t kMaxPolicyBytes = 1024 * 1024;

struct OperatorName {
    std::string_view name;
    Operator op;
};
// Kept in the order of Operator's values: the wrong-type message in LoadRule indexes this array by
// static_cast of rule.op.
constexpr std::array<OperatorName, 7> kOperators = {{{"equals", Operator::Equals},
                                                     {"in", Operator::In},
                                                     {"not_in", Operator::NotIn},
                                                     {"at_least", Operator::AtLeast},
                                                     {"at_most", Operator::AtMost},
                                                     {"matches", Operator::Matches},
                                                     {"present", Operator::Present}}};
// The keys a [[rule]] table may hold besides its one operator; any other key is looked up as an
// operator.
constexpr std::array<std::string_view, 6> kRuleKeys = {"name", "applies", "field", "severity", "missing", "description"};

// Every key path below `node` of the schema, objects as well as their keys. A path goes on into
// an array's items under the array's own key: "findings.code" is every finding's code.
void CollectPaths(const Json& node, const std::string& prefix, std::vector<std::string>& paths) {
    if (!node.is_object()) return;
    // An array's items are walked under the same prefix, so the array adds no key of its own:
    // streams → items → kind yields "streams.kind".
    if (const auto items = node.find("items"); items != node.end() && items->is_object()) {
        CollectPaths(*items, prefix, paths);
    }
    if (const auto properties = node.find("properties"); properties != node.end() && properties->is_object()) {
        for (const auto& [key, value] : properties->items()) {
            paths.push_back(prefix + key);
            CollectPaths(value, prefix + key + ".", paths);
        }
    }
    // A map of any keys (the INFO tags): any key below it.
    if (const auto more = node.find("additionalProperties"); more != node.end() && more->is_object()) {
        // Only the wildcard path is added and the map's value schema is not walked, so just one
        // key below such a map is known.
        paths.push_back(prefix + std::string(kAnyKey));
    }
}

struct SchemaFields {
    std::vector<std::string> file;
    std::vector<std::string> stream;
};

const SchemaFields& Fields() {
    // Built once in a function-local static. File fields are paths from the entry's root; stream
    // fields are paths from inside one item of "streams".
    static const SchemaFields fields = [] {
        SchemaFields all;
        const Json schema = Json::parse(kSchemaText);
        CollectPaths(schema, "", all.file);
        // The verdict itself is no field to check.
        std::erase_if(all.file, [](const std::string& path) { return path == "policy" || path.starts_with("policy."); });
        CollectPaths(schema["properties"]["streams"]["items"], "", all.stream);
        return all;
    }();
    return fields;
}

bool KnownField(const std::vector<std::string>& valid, const std::string& field) {
    for (const std::string& each : valid) {
        if (each == field) return true;
        // "info.*": one key below, any name.
        if (each.size() > 1 && each.ends_with(kAnyKey) && field.size() >= each.size() &&
            field.compare(0, each.size() - 1, each, 0, each.size() - 1) == 0 &&
            field.find('.', each.size() - 1) == std::string::npos) {
            // A wildcard such as "info.*" accepts "info.title": the prefix before '*' matches and
            // no further dot follows it. "info." is too short, and "info.a.b" has a dot past the
            // prefix.
            return true;
        }
    }
    return false;
}

// Splits at every dot and keeps empty keys: "a..b" gives a, "", b, and an empty field gives one
// empty key.
std::vector<std::string> SplitPath(const std::string& field) {
    std::vector<std::string> keys;
    for (std::size_t start = 0;;) {
        const std::size_t dot = field.find('.', start);
        keys.push_back(field.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return keys;
        start = dot + 1;
    }
}

Json ToJson(const toml::node& node) {
    if (const auto* text = node.as_string()) return Json(text->get());
    if (const auto* number = node.as_integer()) return Json(number->get());
    if (const auto* number = node.as_floating_point()) return Json(number->get());
    if (const auto* flag = node.as_boolean()) return Json(flag->get());
    if (const auto* array = node.as_array()) {
        Json list = Json::array();
        for (const toml::node& item : *array) list.push_back(ToJson(item));
        return list;
    }
    if (const auto* table = node.as_table()) {
        Json object = Json::object();
        for (const auto& [key, value] : *table) object[std::string(key.str())] = ToJson(value);
        return object;
    }
    // Dates and times, which JSON cannot hold, become an empty string; any other node becomes
    // null.
    return Json(node.is_date() || node.is_time() || node.is_date_time() ? "" : nullptr);
}

std::string Joined(const auto& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Compiled for UTF-8 text (the JSON's), any bytes taken without failing; `refuse` throws.
template <class Refuse>
std::shared_ptr<const Pattern> Compile(const std::string& expression, Refuse&& refuse) {
    auto pattern = std::make_shared<Pattern>();
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_UTF reads pattern and subject as UTF-8, and PCRE2_MATCH_INVALID_UTF lets a subject
    // with invalid UTF-8 be matched instead of raising an error.
    pattern->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                  PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (pattern->code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        // The `refuse` that LoadRule passes throws through Fail, so from there no Pattern with a
        // null code is returned.
        refuse(std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset));
    }
    return pattern;
}

// Backtracking beyond this is given up, and the text counts as not matching.
constexpr std::uint32_t kMatchLimit = 1'000'000;

bool Matches(const Pattern& pattern, const std::string& text) {
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(pattern.code, nullptr), &pcre2_match_data_free);
    const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
        pcre2_match_context_create(nullptr), &pcre2_match_context_free);
    // Allocation failures of the match data or context surface as std::bad_alloc.
    if (!data || !context) throw std::bad_alloc();
    // Past the limit pcre2_match returns a negative code, which the `>= 0` test counts as no
    // match, like any other error.
    pcre2_set_match_limit(context.get(), kMatchLimit);
    return pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(),
                       context.get()) >= 0;
}

class Loader {
public:
    explicit Loader(std::string file) : file_(std::move(file)) {}

    // Every load problem is one PolicyError worded "file:line: problem".
    [[noreturn]] void Fail(long line, const std::string& problem) const {
        throw PolicyError(file_ + ":" + std::to_string(line) + ": " + problem);
    }

    std::string Text(const toml::table& table, std::string_view key, const std::string& where, bool required) const {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            if (required) Fail(table.source().begin.line, where + "has no '" + std::string(key) + "'");
            // An absent optional key reads as an empty string, so callers treat "" the same as a
            // missing key.
            return {};
        }
        if (!node->is_string()) Fail(node->source().begin.line, where + "'" + std::string(key) + "' must be a string");
        return node->as_string()->get();
    }

    Policy Load(const toml::table& top) const {
        Policy policy;
        // Unknown top-level keys are reported before anything else is read.
        for (const auto& [key, value] : top) {
            if (key.str() != "name" && key.str() != "description" && key.str() != "rule") {
                Fail(value.source().begin.line,
                     "unknown key '" + std::string(key.str()) + "'; valid keys are: name, description, rule");
            }
        }
        policy.name = Text(top, "name", "the policy ", true);
        policy.description = Text(top, "description", "the policy ", false);
        const toml::node* rules = top.get("rule");
        if (rules == nullptr || !rules->is_array_of_tables()) {
            Fail(rules != nullptr ? rules->source().begin.line : 1, "the policy has no [[rule]]");
        }
        // as_table() cannot be null here because the node was checked to be an array of tables.
        for (const toml::node& each : *rules->as_array()) policy.rules.push_back(LoadRule(*each.as_table()));
        return policy;
    }

private:
    Rule LoadRule(const toml::table& table) const {
        Rule rule;
        // Checks run in a fixed order (name, applies, field, severity, missing, operator), so the
        // first problem found is the one reported.
        rule.line = table.source().begin.line;
        rule.name = Text(table, "name", "a rule ", true);
        const std::string where = "rule '" + rule.name + "': ";
        const std::string applies = Text(table, "applies", where, true);
        if (applies == "video") {
            rule.applies = Applies::Video;
        } else if (applies == "audio") {
            rule.applies = Applies::Audio;
        } else if (applies == "file") {
            rule.applies = Applies::File;
        } else {
            Fail(table.get("applies")->source().begin.line,
                 where + "invalid applies '" + applies + "'; valid ones are: video, audio, file");
        }
        rule.field = Text(table, "field", where, true);
        // `field` is present here because the required Text call above would have thrown
        // otherwise.
        const long fieldLine = table.get("field")->source().begin.line;
        const std::vector<std::string>& valid = ValidFields(rule.applies);
        if (!KnownField(valid, rule.field)) {
            Fail(fieldLine, where + "unknown field '" + rule.field + "' for " + applies + " rules; valid fields are: " +
                                Joined(valid));
        }
        rule.path = SplitPath(rule.field);
        const std::string severity = Text(table, "severity", where, false);
        // An empty or "fail" severity leaves rule.severity at its default.
        if (severity == "warn") {
            rule.severity = Severity::Warn;
        } else if (!severity.empty() && severity != "fail") {
            Fail(table.get("severity")->source().begin.line,
                 where + "invalid severity '" + severity + "'; valid ones are: fail, warn");
        }
        const std::string missing = Text(table, "missing", where, false);
        if (missing == "pass") {
            rule.missingPasses = true;
        } else if (!missing.empty() && missing != "fail") {
            Fail(table.get("missing")->source().begin.line,
                 where + "invalid missing '" + missing + "'; valid ones are: pass, fail");
        }
        const toml::node* operatorNode = nullptr;
        // Every key that is not a rule setting must be a known operator, and a second operator
        // fails at its own line.
        for (const auto& [key, value] : table) {
            const std::string_view name = key.str();
            if (std::find(kRuleKeys.begin(), kRuleKeys.end(), name) != kRuleKeys.end()) continue;
            const auto known = std::find_if(kOperators.begin(), kOperators.end(),
                                            [name](const OperatorName& entry) { return entry.name == name; });
            if (known == kOperators.end()) {
                std::vector<std::string_view> names;
                for (const OperatorName& entry : kOperators) names.push_back(entry.name);
                Fail(value.source().begin.line, where + "field '" + rule.field + "': unknown operator '" +
                                                    std::string(key.str()) + "'; valid operators are: " + Joined(names));
            }
            if (operatorNode != nullptr) {
                Fail(value.source().begin.line, where + "field '" + rule.field + "': more than one operator");
            }
            operatorNode = &value;
            rule.op = known->op;
        }
        if (operatorNode == nullptr) {
            std::vector<std::string_view> names;
            for (const OperatorName& entry : kOperators) names.push_back(entry.name);
            Fail(rule.line, where + "field '" + rule.field + "': no operator; valid operators are: " + Joined(names));
        }
        // The operator's TOML value becomes JSON, the type the entry's values are compared
        // against.
        rule.expected = ToJson(*operatorNode);
        const long line = operatorNode->source().begin.line;
        const auto wrongType = [&](const char* wanted) {
            Fail(line, where + "field '" + rule.field + "': " + std::string(kOperators[static_cast<std::size_t>(rule.op)].name) +
                           " takes " + wanted);
        };
        switch (rule.op) {
            // equals takes a value of any type.
            case Operator::Equals: break;
            case Operator::In:
            case Operator::NotIn:
                if (!rule.expected.is_array()) wrongType("an array");
                break;
            case Operator::AtLeast:
            case Operator::AtMost:
                // is_number accepts integers and floats alike.
                if (!rule.expected.is_number()) wrongType("a number");
                break;
            case Operator::Present:
                if (!rule.expected.is_boolean()) wrongType("true or false");
                break;
            case Operator::Matches:
                if (!rule.expected.is_string()) wrongType("a regular expression in a string");
                // Reached only for a string, since wrongType never returns.
                rule.pattern = Compile(rule.expected.get<std::string>(), [&](const std::string& problem) {
                    Fail(line, where + "field '" + rule.field + "': invalid regular expression: " + problem);
                });
                break;
        }
        return rule;
    }

    std::string file_;
};

// Calls `leaf` with each value at the path below `node`: nullptr where the object lacks it (or
// holds null), and one call per element where an array stands before the path's end (none for
// an empty array, which keeps every rule).
template <class Leaf>
void Visit(const Json& node, const std::vector<std::string>& path, std::size_t depth, Leaf&& leaf) {
    // Example: path a.b over {"a":[{"b":1},{}]} calls leaf with 1 and then nullptr. An array at
    // the path's end is passed whole, not split.
    if (depth == path.size()) {
        leaf(node.is_null() ? nullptr : &node);
        return;
    }
    if (node.is_array()) {
        for (const Json& element : node) Visit(element, path, depth, leaf);
        return;
    }
    // A scalar where a key should be counts as missing.
    if (!node.is_object()) {
        leaf(nullptr);
        return;
    }
    const auto found = node.find(path[depth]);
    if (found == node.end()) {
        leaf(nullptr);
        return;
    }
    Visit(*found, path, depth + 1, leaf);
}

bool Contains(const Json& list, const Json& value) {
    return std::any_of(list.begin(), list.end(), [&](const Json& each) { return each == value; });
}

// Whether `value` (nullptr: missing) keeps the rule.
bool Keeps(const Rule& rule, const Json* value) {
    // present ignores `missing`: present = false holds only when the value is absent.
    if (rule.op == Operator::Present) return (value != nullptr) == rule.expected.get<bool>();
    // For every other operator a missing value is decided by `missing` alone, before any type
    // check.
    if (value == nullptr) return rule.missingPasses;
    switch (rule.op) {
        case Operator::Equals: return *value == rule.expected;
        case Operator::In: return Contains(rule.expected, *value);
        case Operator::NotIn: return !Contains(rule.expected, *value);
        // A value that is not a number breaks the rule: the string "30" breaks at_least 24. Both
        // sides are compared as doubles.
        case Operator::AtLeast: return value->is_number() && value->get<double>() >= rule.expected.get<double>();
        case Operator::AtMost: return value->is_number() && value->get<double>() <= rule.expected.get<double>();
        case Operator::Matches: return value->is_string() && Matches(*rule.pattern, value->get_ref<const std::string&>());
        case Operator::Present: break;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& ValidFields(Applies applies) {
    return applies == Applies::File ? Fields().file : Fields().stream;
}

Policy ParsePolicy(const std::string& text, const std::string& name) {
    toml::table top;
    try {
        // Parse errors take the same "name:line: problem" form as Loader's.
        top = toml::parse(text, name);
    } catch (const toml::parse_error& error) {
        throw PolicyError(name + ":" + std::to_string(error.source().begin.line) + ": " +
                          std::string(error.description()));
    }
    return Loader(name).Load(top);
}

Policy LoadPolicy(const std::string& path) {
    // Read here rather than by the parser, so that /dev/zero or a folder ends in a message.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw PolicyError(path + ": " + std::strerror(errno));
    std::string text;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(descriptor);
            throw PolicyError(path + ": " + std::strerror(error));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each append, so at most one buffer is read past the cap; /dev/zero stops
        // here.
        if (text.size() > kMaxPolicyBytes) {
            ::close(descriptor);
            throw PolicyError(path + ": larger than " + std::to_string(kMaxPolicyBytes / 1024) + " KiB; no policy is");
        }
    }
    ::close(descriptor);
    return ParsePolicy(text, path);
}

Verdict Check(const Policy& policy, const Json& entry) {
    Verdict verdict;
    verdict.policy = policy.name;
    const auto broken = [&](const Rule& rule, std::optional<unsigned> stream, const Json* value) {
        // Each breaking value is its own Failure, so one rule can appear once per stream or array
        // element; a missing value is recorded as null.
        verdict.failures.push_back({rule.name, rule.severity, stream, rule.field, value != nullptr ? *value : Json(nullptr)});
        if (rule.severity == Severity::Fail) verdict.passed = false;
    };
    const auto found = entry.find("streams");
    // A "streams" key that is not an array counts as no streams.
    const Json* streams = found != entry.end() && found->is_array() ? &*found : nullptr;
    for (const Rule& rule : policy.rules) {
        if (rule.applies == Applies::File) {
            Visit(entry, rule.path, 0, [&](const Json* value) {
                if (!Keeps(rule, value)) broken(rule, std::nullopt, value);
            });
            continue;
        }
        // A stream rule holds for every stream of its kind; a file without one has nothing to break it.
        if (streams == nullptr) continue;
        const char* kind = rule.applies == Applies::Video ? "video" : "audio";
        for (const Json& stream : *streams) {
            const auto streamKind = stream.find("kind");
            // Streams without a "kind", or of another kind, are skipped.
            if (streamKind == stream.end() || *streamKind != kind) continue;
            const auto number = stream.find("number");
            // The stream number is kept only when it is an integer; otherwise the failure carries
            // no stream.
            const std::optional<unsigned> at =
                number != stream.end() && number->is_number_integer() ? std::optional(number->get<unsigned>()) : std::nullopt;
            Visit(stream, rule.path, 0, [&](const Json* value) {
                if (!Keeps(rule, value)) broken(rule, at, value);
            });
        }
    }
    return verdict;
}

const char* SeverityName(Severity severity) { return severity == Severity::Warn ? "warn" : "fail"; }

Json VerdictJson(const Verdict& verdict) {
    // Built key by key into reserved room: nlohmann's initializer lists copy every value twice,
    // which showed in a run over many files that break several rules each.
    const auto object = [](std::size_t keys) {
        Json made(Json::value_t::object);
        // The object's storage takes emplace_back, so keys keep the order they are added in here.
        made.get_ref<Json::object_t&>().reserve(keys);
        return made;
    };
    Json failures(Json::value_t::array);
    failures.get_ref<Json::array_t&>().reserve(verdict.failures.size());
    for (const Failure& failure : verdict.failures) {
        Json item = object(5);
        auto& fields = item.get_ref<Json::object_t&>();
        fields.emplace_back("rule", failure.rule);
        fields.emplace_back("severity", SeverityName(failure.severity));
        // Null for file rules, which belong to no stream.
        fields.emplace_back("stream", failure.stream ? Json(*failure.stream) : Json(nullptr));
        fields.emplace_back("field", failure.field);
        fields.emplace_back("value", failure.value);
        failures.get_ref<Json::array_t&>().push_back(std::move(item));
    }
    Json result = object(3);
    auto& fields = result.get_ref<Json::object_t&>();
    fields.emplace_back("name", verdict.policy);
    fields.emplace_back("passed", verdict.passed);
    fields.emplace_back("failures", std::move(failures));
    return result;
}

std::string FailureText(const Failure& failure) {
    std::string text = failure.rule + " (";
    if (failure.stream) text += "stream " + std::to_string(*failure.stream) + ": ";
    text += failure.field;
    // The replace handler stops invalid UTF-8 in a value from throwing. Example: "min-height
    // (stream 0: height is 480)".
    text += failure.value.is_null() ? " is missing" : " is " + failure.value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text + ")";
}

std::string VerdictLine(const Verdict& verdict, const std::string& shown) {
    // FAIL when a fail rule broke, WARN when only warnings did, otherwise PASS.
    std::string line = !verdict.passed ? "FAIL " : verdict.failures.empty() ? "PASS " : "WARN ";
    line += shown;
    // The broken fail rules first, then the warnings.
    std::string fails, warnings;
    for (const Failure& failure : verdict.failures) {
        std::string& list = failure.severity == Severity::Fail ? fails : warnings;
        list += (list.empty() ? "" : "; ") + FailureText(failure);
    }
    if (!fails.empty()) line += ": " + fails;
    // Example: "FAIL a.mkv: r1 (...); warn: r2 (...)", or "WARN a.mkv: r2 (...)" when only
    // warnings broke.
    if (!warnings.empty()) line += (fails.empty() ? ": " : "; warn: ") + warnings;
    return line + "\n";
}

}  // namespace kelvara::policy
