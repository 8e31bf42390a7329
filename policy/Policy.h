#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "inspection/FileJson.h"

// Policies: rules that each file's JSON object must keep, loaded from a TOML file, and the
// verdict they give on one file.
namespace kelvara::policy {

using inspection::Json;

enum class Applies { Video, Audio, File };
enum class Operator { Equals, In, NotIn, AtLeast, AtMost, Matches, Present };
enum class Severity { Fail, Warn };

struct Pattern;  // a compiled regular expression, for matches

struct Rule {
    std::string name;
    Applies applies = Applies::File;
    std::string field;                // as written, a key path with dots
    std::vector<std::string> path;    // its keys
    Operator op = Operator::Equals;
    Json expected;                    // the operator's value, as JSON
    std::shared_ptr<const Pattern> pattern;  // for matches, compiled once
    Severity severity = Severity::Fail;
    bool missingPasses = false;       // missing = "pass"
    long line = 0;                    // where the rule starts in its file
};

struct Policy {
    std::string name;
    std::string description;
    std::vector<Rule> rules;
};

// A policy file that cannot be used: the message names the file, the line, the rule and the
// field, and lists what would be valid.
class PolicyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks a policy; throws PolicyError.
Policy LoadPolicy(const std::string& path);
// The same from text; `name` stands for the file in messages.
Policy ParsePolicy(const std::string& text, const std::string& name);

struct Failure {
    std::string rule;
    Severity severity = Severity::Fail;
    std::optional<unsigned> stream;  // the stream's number, for video and audio rules
    std::string field;
    Json value;                      // what the file has there; null where it has nothing
};

struct Verdict {
    std::string policy;
    bool passed = true;
    std::vector<Failure> failures;  // fail and warn rules broken, in rule order, then stream order
};

// The verdict on one file's JSON object (inspection::FileEntry's).
Verdict Check(const Policy& policy, const Json& entry);

// {"name", "passed", "failures": [{"rule", "severity", "stream", "field", "value"}]}
Json VerdictJson(const Verdict& verdict);
// "PASS path", "FAIL path: rule (stream 2: format.id is \"mpeg4\")", "WARN path: ...", with a
// newline; `shown` is the path as the reports show it.
std::string VerdictLine(const Verdict& verdict, const std::string& shown);
// "rule (stream 2: format.id is \"mpeg4\")"
std::string FailureText(const Failure& failure);
const char* SeverityName(Severity severity);

// The key paths a rule may name, from the published JSON schema: a stream's for video and
// audio rules, the file's for file rules. "info.*" stands for any INFO tag.
const std::vector<std::string>& ValidFields(Applies applies);

}  // namespace kelvara::policy
