#include "engine/storage/streams/window_coder.h"

#include <algorithm>

namespace kestrune::engine {
namespace {

constexpr uint16_t FIRST_MATCH_SYMBOL = 256;
constexpr uint16_t MIN_MATCH = 4;
constexpr uint16_t MAX_MATCH_WRITTEN = 47;
constexpr uint16_t HASHED_BYTES = 2;

}  // namespace

// The zeros outside the lookahead count as coded, and can be matched.
WindowEncoder::WindowEncoder(BlobStream& out) : out_(out) {
  for (uint16_t position = CoderWindow::LOOKAHEAD; position < CoderWindow::SIZE; ++position) {
    AddToIndex(position);
  }
}

void WindowEncoder::EncodeByte(uint8_t byte) {
  window_.Put(byte);
  if (++waiting_ == CoderWindow::LOOKAHEAD) Step();
}

void WindowEncoder::Finish() {
  while (waiting_ > 0) Step();
  nibbles_.Finish(out_);
}

// Codes one match or one byte.
void WindowEncoder::Step() {
  const Match match = LongestMatch();
  uint16_t length = std::min(match.length, waiting_);
  if (length >= MIN_MATCH) {
    nibbles_.PutCode(out_, model_.UpdateModel(FIRST_MATCH_SYMBOL + length - MIN_MATCH));
    nibbles_.PutCode(out_, match.distance);
  } else {
    length = 1;
    nibbles_.PutCode(out_, model_.UpdateModel(window_[position_]));
  }

  waiting_ -= length;
  for (; length > 0; --length) {
    AddToIndex(position_);
    RemoveFromIndex(CoderWindow::Wrap(position_ + CoderWindow::LOOKAHEAD));
    position_ = CoderWindow::Wrap(position_ + 1);
  }
}

// Of equally long matches the newest wins, since its distance is the shortest to write.
WindowEncoder::Match WindowEncoder::LongestMatch() const {
  Match best{HASHED_BYTES, 0};
  for (uint16_t old = buckets_[BucketOf(position_)].head; old != NONE; old = next_[old]) {
    if (window_[old + best.length - 1] != window_[position_ + best.length - 1]) continue;
    uint16_t length = 0;
    while (length < MAX_MATCH_WRITTEN && window_[old + length] == window_[position_ + length]) {
      ++length;
    }
    if (length >= best.length) best = {length, CoderWindow::Wrap(position_ - old)};
  }
  return best;
}

// Six bits of the first byte and three of the second.
uint16_t WindowEncoder::BucketOf(uint16_t position) const {
  return static_cast<uint16_t>((window_[position] & 0x3F) << 3 | (window_[position + 1] & 7));
}

void WindowEncoder::AddToIndex(uint16_t position) {
  bucket_of_[position] = BucketOf(position);
  Bucket& bucket = buckets_[bucket_of_[position]];
  (bucket.tail == NONE ? bucket.head : next_[bucket.tail]) = position;
  bucket.tail = position;
  next_[position] = NONE;
}

// Positions leave in the order in which they came, so this one heads its bucket.
void WindowEncoder::RemoveFromIndex(uint16_t position) {
  Bucket& bucket = buckets_[bucket_of_[position]];
  bucket.head = next_[position];
  if (bucket.head == NONE) bucket.tail = NONE;
}

int WindowDecoder::DecodeByte() {
  if (copy_count_ == 0) {
    const auto rank = nibbles_.GetCode(in_, RankModel::SYMBOL_COUNT - 1);
    if (!rank) return BlobStream::END_OF_DATA;
    const uint16_t symbol = model_.SymbolAt(*rank);
    model_.UpdateModel(symbol);
    if (symbol < FIRST_MATCH_SYMBOL) return Deliver(static_cast<uint8_t>(symbol));

    const auto distance = nibbles_.GetCode(in_, CoderWindow::SIZE);
    if (!distance) return BlobStream::END_OF_DATA;
    copy_source_ = CoderWindow::Wrap(window_.WritePosition() - *distance);
    copy_count_ = symbol - FIRST_MATCH_SYMBOL + MIN_MATCH;
  }
  --copy_count_;
  return Deliver(window_[copy_source_++]);
}

uint8_t WindowDecoder::Deliver(uint8_t byte) {
  window_.Put(byte);
  return byte;
}

}  // namespace kestrune::engine
