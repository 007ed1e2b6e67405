/*
 * Builds the bytes of a small PE file in memory and writes them to disk. PeBytes starts from 1536
 * zero bytes, fills in headers, exports and section table at fixed offsets, and cuts the result
 * last, so that a cut file matches the whole one up to its end. The Put helpers overwrite bytes in
 * place and rely on the buffer having its full size already.
 */
#include "PeFixture.hpp"

#include <algorithm>
#include <fstream>

namespace BenchTest {

namespace {

constexpr std::uint32_t PeAt = 0x40;
constexpr std::uint32_t FileAlignment = 0x200;
constexpr std::uint32_t TextRva = 0x1000;
// Address 0x2000 lies at file offset 1024, so a reader has to translate through the section table:
// 0x2028 is byte 1064.
constexpr std::uint32_t ExportRva = 0x2000;

void Put16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

void PutSection(std::string& bytes, std::size_t at, const char* name, std::uint32_t rva,
                std::uint32_t rawAt) {
    bytes.replace(at, std::char_traits<char>::length(name), name);
    Put32(bytes, at + 8, FileAlignment);  // virtual size
    Put32(bytes, at + 12, rva);           // virtual address
    Put32(bytes, at + 16, FileAlignment); // raw size
    Put32(bytes, at + 20, rawAt);         // raw data's offset
}

// The export directory at the start of .edata, its table of name addresses after it, then the names.
void PutExports(std::string& bytes, std::uint32_t rawAt, const PeShape& shape) {
    const std::uint32_t tableRva = ExportRva + 40;
    const auto count = static_cast<std::uint32_t>(shape.exports.size());
    Put32(bytes, rawAt + 24, std::max(count, shape.declaredNames)); // number of names
    Put32(bytes, rawAt + 32, tableRva);                             // address of names
    // The names follow the real entries, not the claimed ones: with two exports they begin at
    // 0x2028 + 8 = 0x2030, byte 1072 of the file.
    std::uint32_t nameRva = tableRva + 4 * count;
    for (std::uint32_t index = 0; index < count; ++index) {
        Put32(bytes, rawAt + 40 + 4 * index, nameRva);
        bytes.replace(rawAt + (nameRva - ExportRva), shape.exports[index].size(), shape.exports[index]);
        // The extra byte is the terminator, already zero in the buffer. Directory, table and names
        // together must fit the section's 512 bytes.
        nameRva += static_cast<std::uint32_t>(shape.exports[index].size()) + 1;
    }
}

} // namespace

std::string PeBytes(const PeShape& shape) {
    // 16 directories of 8 bytes follow 112 fixed bytes in PE32+ and 96 in PE32.
    const std::uint32_t optionalSize = shape.pe32Plus ? 240 : 224;
    const std::uint32_t sectionsAt = PeAt + 4 + 20 + optionalSize;
    const std::uint32_t textAt = FileAlignment;
    const std::uint32_t exportAt = 2 * FileAlignment;
    std::string bytes(3 * FileAlignment, '\0');
    bytes.replace(0, 2, "MZ");
    Put32(bytes, 0x3C, PeAt);
    // The length is given because the literal alone would end at its first zero byte.
    bytes.replace(PeAt, 4, std::string("PE\0\0", 4));
    Put16(bytes, PeAt + 4, shape.machine);
    Put16(bytes, PeAt + 6, 2); // sections
    Put16(bytes, PeAt + 20, optionalSize);
    Put16(bytes, PeAt + 22, (shape.dll ? 0x2000 : 0) | 0x0022); // executable, large addresses
    const std::uint32_t optionalAt = PeAt + 24;
    Put16(bytes, optionalAt, shape.pe32Plus ? 0x20B : 0x10B);
    const std::uint32_t directoryCountAt = optionalAt + (shape.pe32Plus ? 108 : 92);
    Put32(bytes, directoryCountAt, 16);
    if (!shape.exports.empty() || shape.declaredNames != 0) {
        Put32(bytes, directoryCountAt + 4, ExportRva);
        Put32(bytes, directoryCountAt + 8, FileAlignment);
        PutExports(bytes, exportAt, shape);
    }
    PutSection(bytes, sectionsAt, ".text", TextRva, textAt);
    PutSection(bytes, sectionsAt + 40, ".edata", ExportRva, exportAt);
    if (shape.cutTo < bytes.size())
        bytes.resize(shape.cutTo);
    return bytes;
}

void WritePeFile(const std::filesystem::path& path, const PeShape& shape) {
    std::ofstream(path, std::ios::binary) << PeBytes(shape);
}

} // namespace BenchTest
