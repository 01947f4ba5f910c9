// The mark's bytes: 0xFF in both version bytes, which every SQLite client refuses as "not a
// database", then the marking user's id (big-endian) and a tag that tells the mark apart
// from any other bytes there.
#include "platform/files/sqlite/journal_mark.hpp"

#include <unistd.h>

#include <cstddef>

namespace vc::files::sqlite {
namespace {

constexpr unsigned char kMarkedVersion = 0xFF;
constexpr std::array<unsigned char, kMarkTagSize> kTag = {'v', 'c', 'j', '1'};

/// The byte of the span at a header offset.
unsigned char at(const Span& span, int offset) {
  return span[static_cast<std::size_t>(offset - kSpanBegin)];
}

}  // namespace

Own markOf(std::uint32_t user) {
  return {kMarkedVersion,
          kMarkedVersion,
          static_cast<unsigned char>(user >> 24),
          static_cast<unsigned char>(user >> 16),
          static_cast<unsigned char>(user >> 8),
          static_cast<unsigned char>(user),
          kTag[0],
          kTag[1],
          kTag[2],
          kTag[3]};
}

std::uint32_t thisUser() {
  return static_cast<std::uint32_t>(::geteuid());
}

std::optional<std::uint32_t> markedBy(const Span& span) {
  if (at(span, kWriteVersionAt) != kMarkedVersion || at(span, kReadVersionAt) != kMarkedVersion) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kTag.size(); ++i) {
    if (at(span, kMarkTagAt + static_cast<int>(i)) != kTag[i]) return std::nullopt;
  }
  std::uint32_t user = 0;
  for (int i = 0; i < 4; ++i) user = (user << 8) | at(span, kMarkUserAt + i);
  return user;
}

bool spanInWriteAheadForm(const Span& span) {
  return inWriteAheadForm(at(span, kWriteVersionAt), at(span, kReadVersionAt));
}

void overlay(unsigned char* buffer, int amount, sqlite3_int64 offset, const Own& own, Own* keep) {
  for (std::size_t i = 0; i < kMarkBytes.size(); ++i) {
    const sqlite3_int64 byte = kMarkBytes[i] - offset;
    if (byte < 0 || byte >= amount) continue;
    if (keep != nullptr) (*keep)[i] = buffer[byte];
    buffer[byte] = own[i];
  }
}

bool touchesMark(int amount, sqlite3_int64 offset) {
  return offset < kSpanEnd && offset + amount > kSpanBegin;
}

}  // namespace vc::files::sqlite
