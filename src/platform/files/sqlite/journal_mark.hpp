// The mark a keyed file carries while its pages are changed under a private journal,
// private to the keyed-table driver: which header bytes it takes, how it names the user
// who wrote it, and how it is laid over a buffer of the file (marked_file.cpp).
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/files/sqlite/database_file.hpp"

namespace vc::files::sqlite {

/// The mark takes both version bytes, then the first reserved bytes: the marking user's
/// id and a tag.
inline constexpr int kMarkUserAt = kReservedAt;
inline constexpr int kMarkTagAt = kMarkUserAt + 4;
inline constexpr int kMarkTagSize = 4;
/// The mark is written as one piece over the header from the versions to the tag's end.
inline constexpr int kSpanBegin = kWriteVersionAt;
inline constexpr int kSpanEnd = kMarkTagAt + kMarkTagSize;
static_assert(kReadVersionAt == kWriteVersionAt + 1 && kSpanEnd <= kReservedAt + kReservedSize);
using Span = std::array<unsigned char, kSpanEnd - kSpanBegin>;
/// The header bytes the mark takes: the two versions, the user's id, the tag.
inline constexpr std::array<int, 10> kMarkBytes = {
    kWriteVersionAt, kReadVersionAt, kMarkUserAt,    kMarkUserAt + 1, kMarkUserAt + 2,
    kMarkUserAt + 3, kMarkTagAt,     kMarkTagAt + 1, kMarkTagAt + 2,  kMarkTagAt + 3};
/// What stands in the mark's bytes: the mark itself, or the file's own bytes under it.
using Own = std::array<unsigned char, kMarkBytes.size()>;
/// A rollback-journal file's own bytes there: its versions, reserved bytes zero.
inline constexpr Own kPlainOwn = {kRollbackVersion, kRollbackVersion, 0, 0, 0, 0, 0, 0, 0, 0};

/// The mark of a user: versions that every SQLite client refuses, the user's id, the tag.
Own markOf(std::uint32_t user);
/// The user this process writes marks as (its effective user id).
std::uint32_t thisUser();
/// The marking user, when the span carries a mark.
std::optional<std::uint32_t> markedBy(const Span& span);
/// Whether the span's version bytes say write-ahead form.
bool spanInWriteAheadForm(const Span& span);
/// Copies `own` into the mark's bytes of a buffer that holds the file from offset on;
/// with `keep`, first keeps what the buffer had there.
void overlay(unsigned char* buffer, int amount, sqlite3_int64 offset, const Own& own,
             Own* keep = nullptr);
/// Whether `amount` bytes from offset cover any of the mark's span.
bool touchesMark(int amount, sqlite3_int64 offset);

}  // namespace vc::files::sqlite
