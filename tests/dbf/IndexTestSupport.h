#pragma once

// Helpers for the NDX and MDX tests: raw bytes of a file, little-endian fields at byte
// offsets, sample entries in key order, and comparisons that name the first difference.

#include "dbf/Error.h"
#include "dbf/IndexFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace indextest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint16_t u16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

inline std::uint32_t u32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

inline void setU16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

inline void setU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    setU16(b, at, static_cast<std::uint16_t>(v));
    setU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A little-endian IEEE double.
inline double f64(const Bytes& b, std::size_t at)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b.at(at + static_cast<std::size_t>(i));
    double d;
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline std::string text(const Bytes& b, std::size_t at, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(&b.at(at)), length);
}

inline std::string label(const std::filesystem::path& file)
{
    const auto u8 = file.u8string();
    return std::string(u8.begin(), u8.end());
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Record numbers 1..count in a scattered order, so that key order and record order differ.
inline std::uint32_t scatteredRecno(std::size_t i, std::size_t count)
{
    return static_cast<std::uint32_t>((i * 7919) % count + 1);
}

// Keys "K0000000", "K0000000", "K0000001", ... blank-padded to keyLength: pairs of equal
// keys, each pair in record order.
inline std::vector<dbf::IndexEntry> characterEntries(std::size_t count, std::size_t keyLength)
{
    std::vector<dbf::IndexEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "K%07zu", i / 2);
        entries[i].text = key;
        entries[i].text.resize(keyLength, ' ');
        entries[i].recno = static_cast<std::uint32_t>(i + 1);
    }
    // Give each pair record numbers from a scattered order, smaller one first.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        std::uint32_t a = scatteredRecno(i, count), b = scatteredRecno(i + 1, count);
        if (a > b)
            std::swap(a, b);
        entries[i].recno = a;
        entries[i + 1].recno = b;
    }
    if (count % 2)
        entries[count - 1].recno = scatteredRecno(count - 1, count);
    return entries;
}

// Ascending numbers with negatives, fractions and repeats.
inline std::vector<dbf::IndexEntry> numericEntries(std::size_t count)
{
    std::vector<dbf::IndexEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries[i].number = -2500.25 + static_cast<double>(i / 2) * 0.75;
        entries[i].recno = scatteredRecno(i, count);
    }
    return entries;
}

// Ascending Julian day numbers from 1970-01-01 on, two records a day.
inline std::vector<dbf::IndexEntry> dateEntries(std::size_t count)
{
    std::vector<dbf::IndexEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries[i].number = 2440588.0 + static_cast<double>(i / 2);
        entries[i].recno = scatteredRecno(i, count);
    }
    return entries;
}

inline std::vector<dbf::IndexEntry> sampleEntries(dbf::KeyType type, std::size_t count, std::size_t keyLength)
{
    switch (type) {
    case dbf::KeyType::Numeric:
        return numericEntries(count);
    case dbf::KeyType::Date:
        return dateEntries(count);
    case dbf::KeyType::Character:
        break;
    }
    return characterEntries(count, keyLength);
}

inline void expectSameEntries(const std::vector<dbf::IndexEntry>& got, const std::vector<dbf::IndexEntry>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].text != want[i].text || got[i].number != want[i].number || got[i].recno != want[i].recno) {
            ADD_FAILURE() << "entry " << i << " differs: got \"" << got[i].text << "\" " << got[i].number << " #"
                          << got[i].recno << ", want \"" << want[i].text << "\" " << want[i].number << " #"
                          << want[i].recno;
            return;
        }
    }
}

// What the operator reads when an index file is there but not whole.
inline const std::string damagedText = "색인 파일이 손상되었습니다 (";

// Runs `f` and expects a dbf::Error that names `file` and whose text holds `says`.
template <class F>
void expectErrorNaming(const std::filesystem::path& file, F&& f, const std::string& says = {})
{
    try {
        f();
        ADD_FAILURE() << "no dbf::Error was thrown";
    } catch (const dbf::Error& e) {
        EXPECT_EQ(e.file(), label(file)) << e.what();
        EXPECT_NE(std::string(e.what()).find(label(file)), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
    }
}

// Writes `rounds` damaged copies of `original` to `file` (1 to 6 bytes each, at offsets that
// `where` picks) and reads each back: the reader must either succeed or throw a dbf::Error that
// names the file, never anything else. Returns how many copies were refused.
template <class Where, class Read>
int readDamagedCopies(const std::filesystem::path& file, const Bytes& original, std::mt19937& random, int rounds,
                      Where where, Read read)
{
    int errors = 0;
    for (int round = 0; round < rounds; ++round) {
        Bytes b = original;
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < flips; ++f)
            b[where(b)] = static_cast<std::uint8_t>(random());
        writeBytes(file, b);
        try {
            read(file);
        } catch (const dbf::Error& e) {
            ++errors;
            EXPECT_EQ(e.file(), label(file));
            EXPECT_NE(std::string(e.what()).find(damagedText), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
    }
    return errors;
}

} // namespace indextest
