// The JUnit report in a build without an XML library: refused before the run, with the reason.
#include "Validate/Reports.hpp"

#include <Bench/NotInThisBuild.hpp>

#include <stdexcept>

namespace Validate {

std::optional<std::string> JUnitReportMissing() {
    return Bench::NotInThisBuild(QMR_JUNIT_REPORT_MISSING);
}

void WriteJUnitReport(const Report&, const std::filesystem::path&) {
    throw std::runtime_error("--junit: " + Bench::NotInThisBuild(QMR_JUNIT_REPORT_MISSING));
}

} // namespace Validate
