// Module files, read as the host reads them before and after it maps one: the check of the headers against
// the file and the list of exports, both for ELF and for PE (a Windows host's), and the resource manager's
// reading of the ".qmr.resources" section. The input becomes a file in memory; nothing is ever mapped as a
// module.
#include <Bench/Module.hpp>
#include <Bench/PeFile.hpp>
#include <RS/HostSide.hpp>
#include <RS/RS.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// A file that lives in memory and goes away with its descriptor.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : descriptor(memfd_create("fuzz-module", 0)) {
        for (std::size_t done = 0; descriptor >= 0 && done < size;) {
            const ssize_t written = write(descriptor, data + done, size - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
    }
    ~MemoryFile() {
        if (descriptor >= 0)
            close(descriptor);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(descriptor); }

private:
    int descriptor;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (!file.IsOpen())
        return 0;
    Bench::ModuleFileProblem(file.Path());
    const GSResModule resources = RSOpenResourceFile(file.Path().c_str());
    RSRemoveModuleImageCache(resources);
    try {
        Bench::ModuleExports(file.Path());
    } catch (const Bench::ModuleError&) {
    }
    Bench::PeModuleProblem(file.Path());
    try {
        Bench::PeExports(file.Path());
    } catch (const Bench::ModuleError&) {
    }
    return 0;
}
