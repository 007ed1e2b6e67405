// GS::HashTable against std::map: the input is a sequence of operations, each two bytes (what, key), done
// on two tables, one with the usual hasher and one whose keys all collide, and on a map as the model. After
// every operation each table holds what the map holds. Some adds take their value from the table itself,
// through the growth they cause; some fail for want of memory, which must leave the table as it was.
#include "FuzzCheck.hpp"

#include <GSRoot/HashTable.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/UniString.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace {

using GS::UniString;
using Model = std::map<Int32, std::u16string>;

struct CollidingHasher {
    UInt64 operator()(Int32) const noexcept { return 0x5A5A; }
};

std::u16string Units(const UniString& text) {
    return std::u16string(text.ToUStr(), text.GetLength());
}

UniString ValueOf(Int32 key) {
    return UniString::Printf("Wert %d", key);
}

enum class Operation { Add, AddFromInside, AddWithoutMemory, Get, CopyAndMoveBack, Clear, Contains, Count };

// Does one operation on `table`, checks what it answered against `model`, and gives what the model holds
// afterwards.
template <class Table>
Model Apply(Table& table, Operation operation, Int32 key, Model model) {
    const bool present = model.count(key) == 1;
    switch (operation) {
    case Operation::Add:
        Fuzz::Require(table.Add(key, ValueOf(key)) == !present, "Add adds an absent key only");
        model.emplace(key, Units(ValueOf(key)));
        break;
    case Operation::AddFromInside: // the value of the smallest key: the same entry in every table
        if (!model.empty() && !present) {
            const Int32 source = model.begin()->first;
            table.Add(key, *table.GetPtr(source));
            model.emplace(key, model.at(source));
        }
        break;
    case Operation::AddWithoutMemory: {
        const UniString value = ValueOf(key);
        GS::FailNthAllocation(1 + static_cast<UInt64>(key & 3));
        try {
            table.Add(key, value);
            model.emplace(key, Units(value));
        } catch (const GS::OutOfMemoryException&) {
        }
        GS::FailNthAllocation(0);
        break;
    }
    case Operation::Get: {
        UniString out("unberührt");
        Fuzz::Require(table.Get(key, &out) == present, "Get finds exactly the keys present");
        Fuzz::Require(present ? Units(out) == model.at(key) : out == "unberührt", "Get copies the value");
        break;
    }
    case Operation::CopyAndMoveBack: {
        Table copy(table);
        table = std::move(copy);
        break;
    }
    case Operation::Clear:
        if ((key & 15) == 0) {
            table.Clear();
            model.clear();
        }
        break;
    default:
        Fuzz::Require(table.ContainsKey(key) == present, "ContainsKey finds exactly the keys present");
    }
    return model;
}

template <class Table>
void RequireHolds(const Table& table, const Model& model) {
    Fuzz::Require(table.GetSize() == model.size(), "the table holds as many entries as the map");
    std::size_t visited = 0;
    for (const auto& entry : table) {
        const auto found = model.find(entry.key);
        Fuzz::Require(found != model.end() && found->second == Units(entry.value),
                      "every entry of the table is the map's");
        ++visited;
    }
    Fuzz::Require(visited == model.size(), "iteration visits every entry once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GS::HashTable<Int32, UniString> usual;
    GS::HashTable<Int32, UniString, CollidingHasher> colliding;
    Model model;
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        const auto operation = static_cast<Operation>(data[at] % static_cast<int>(Operation::Count));
        const Int32 key = static_cast<Int32>(static_cast<std::int8_t>(data[at + 1])) * 977;
        const Model afterUsual = Apply(usual, operation, key, model);
        const Model afterColliding = Apply(colliding, operation, key, model);
        Fuzz::Require(afterUsual == afterColliding, "both tables do the same");
        model = afterUsual;
        Fuzz::Require(usual.GetSize() == model.size() && colliding.GetSize() == model.size(),
                      "the tables hold as many entries as the map");
    }
    RequireHolds(usual, model);
    RequireHolds(colliding, model);
    return 0;
}
