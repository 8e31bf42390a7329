#pragma once

#include <cstddef>
#include <string>

#include "policy/Policy.h"

// A policy run as a JUnit XML report, the form CI systems and dashboards read: one test suite
// for the policy, one test case per file. Built case by case, so that a run of any length
// holds one case at a time; the counts come last, for the opening tags.
namespace kelvara::policy {

struct JUnitCounts {
    std::size_t tests = 0;
    std::size_t failures = 0;  // files that broke a fail rule
    std::size_t errors = 0;    // files that could not be inspected
};

// A checked file: a <failure> where it failed, its warnings in <system-out>.
std::string JUnitCase(const std::string& shown, const Verdict& verdict);
// A file that could not be inspected, with the error message.
std::string JUnitErrorCase(const std::string& shown, const std::string& message, const std::string& code);
// What comes before the cases and after them.
std::string JUnitHead(const std::string& policyName, const JUnitCounts& counts);
std::string JUnitTail();

// Text for XML content and attribute values: markup escaped, and characters that XML 1.0 cannot
// hold (controls, bytes that are not UTF-8) as U+FFFD.
std::string XmlText(const std::string& text);

}  // namespace kelvara::policy
