/*
 * Builds a one-line description from /proc/cpuinfo, the scheduler's affinity mask, sysconf and
 * uname. Most helpers fall back to a general phrase when their source fails, so that a missing
 * detail does not stop the report. The load at the start has to be passed in, since only the load
 * at the end can be read while the line is being written.
 */
#include "Machine.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sched.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace Benchmarks {

namespace {

std::string ProcessorName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The first matching line is enough, as the file repeats it for each processor.
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "an unnamed processor";
}

// "CPUs 0-1 of 16": the CPUs this process may run on.
std::string AllowedCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Without a mask, only the number of CPUs online is given, as in "16 CPUs".
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::to_string(online) + " CPUs";
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        // Neighbouring CPUs are joined into a range: 0, 1, 2 and 5 become "0-2,5". Moving `cpu` to
        // the end of the range afterwards keeps its members from being listed again.
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &allowed))
            ++last;
        list +=
            (list.empty() ? "" : ",") + std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
        cpu = last;
    }
    return "pinned to CPUs " + list + " of " + std::to_string(online);
}

std::string MemoryText() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    std::ostringstream text;
    // Both factors become doubles before the multiplication, so it cannot overflow an integer.
    // 4,000,000 pages of 4096 bytes are 15.26 units of 2^30 and print as "15 GB".
    text << std::fixed << std::setprecision(0)
         << static_cast<double>(pages) * static_cast<double>(pageSize) / (1 << 30) << " GB";
    return text.str();
}

std::string SystemText() {
    utsname names{};
    if (uname(&names) != 0)
        return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

} // namespace

double LoadAverage() {
    // getloadavg returns how many samples it stored, so anything but 1 means that load[0] holds no
    // reading.
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

std::string DescribeMachine(double loadAtStart) {
    std::ostringstream text;
    text << ProcessorName() << ", " << AllowedCpus() << ", " << MemoryText() << "; " << SystemText()
         << "; compiled by " << __VERSION__ << "; load average " << std::fixed << std::setprecision(1)
         << loadAtStart << " at the start, " << LoadAverage() << " at the end";
    return text.str();
}

} // namespace Benchmarks
