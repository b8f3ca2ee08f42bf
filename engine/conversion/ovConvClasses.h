#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Base of the engine's components: an owner link (not owning) and the
// informational About and Version texts, which callers cannot change.
class TovComponent {
 public:
  explicit TovComponent(TovComponent* owner) : owner_(owner) {}
  virtual ~TovComponent() = default;
  TovComponent(const TovComponent&) = delete;
  TovComponent& operator=(const TovComponent&) = delete;

  TovComponent* Owner() const { return owner_; }
  std::string About() const { return "Orvandel conversion engine"; }
  std::string Version() const { return "1.0"; }
  void SetAbout(const std::string&) {}
  void SetVersion(const std::string&) {}

 private:
  TovComponent* owner_;
};

// The one instance of T that every holder shares: made on the first request
// while nobody holds it, freed when its last holder lets go.
template <class T>
std::shared_ptr<T> AcquireShared() {
  static std::weak_ptr<T> shared;
  std::shared_ptr<T> instance = shared.lock();
  if (!instance) {
    instance = std::make_shared<T>();
    shared = instance;
  }
  return instance;
}

// Raises EListError "List index out of bounds (%d)" unless 0 <= index < count.
void CheckListIndex(int index, size_t count);

// Raises EConvertError "Cannot assign a <source> to a <target>": what an
// object without a copy operation answers to one.
[[noreturn]] void RaiseAssignError(std::string_view sourceClass, std::string_view targetClass);

// A growable byte buffer with big-endian writes (PNG chunks).
class TovExtMemStream {
 public:
  // -1 at the end of the data.
  int ReadByte();
  void WriteByte(uint8_t value);
  void WriteBytes(std::span<const uint8_t> values);
  void WriteChars(std::string_view text);
  void WriteLongBE(int32_t value);
  void WriteLongsBE(std::initializer_list<int32_t> values);
  void WriteWordBE(uint16_t value);
  void WriteWordsBE(std::initializer_list<uint16_t> values);

  const std::vector<uint8_t>& Data() const { return data_; }
  // The data moved out; the stream is left empty.
  std::vector<uint8_t> TakeData() {
    position_ = 0;
    return std::move(data_);
  }
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

}  // namespace orv
