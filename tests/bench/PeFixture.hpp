// Small PE files made byte by byte, each shaped the one way a test needs: a sound 64-bit DLL with the
// exports it is given, or one that is 32-bit, for another machine, a program, or cut short. Two sections:
// ".text" (empty code) and ".edata" (the export directory and its names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace BenchTest {

struct PeShape {
    std::uint16_t machine = 0x8664;   // x86-64
    bool pe32Plus = true;             // false: a 32-bit (PE32) file
    bool dll = true;                  // false: a program
    std::vector<std::string> exports; // the names in the export directory; none: no directory
    std::uint32_t declaredNames = 0;  // names the directory claims, when more than `exports`
    std::uint64_t cutTo = UINT64_MAX; // the file's length, when shorter than it would be

    PeShape For(std::uint16_t value) const { return With(&PeShape::machine, value); }
    PeShape Pe32() const { return With(&PeShape::pe32Plus, false); }
    PeShape Program() const { return With(&PeShape::dll, false); }
    PeShape Exporting(std::vector<std::string> names) const {
        return With(&PeShape::exports, std::move(names));
    }
    PeShape Claiming(std::uint32_t names) const { return With(&PeShape::declaredNames, names); }
    PeShape CutTo(std::uint64_t size) const { return With(&PeShape::cutTo, size); }

private:
    template <class Field, class Value>
    PeShape With(Field PeShape::*field, Value value) const {
        PeShape shape = *this;
        shape.*field = std::move(value);
        return shape;
    }
};

// The file's bytes: 1536 of them when not cut.
std::string PeBytes(const PeShape& shape);
// PeBytes written to `path`.
void WritePeFile(const std::filesystem::path& path, const PeShape& shape);

} // namespace BenchTest
