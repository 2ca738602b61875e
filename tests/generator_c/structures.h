// Access to the generated table of every structure of the package, and the
// small helpers the sweeps share.
#ifndef TESTS__GENERATOR_C__STRUCTURES_H_
#define TESTS__GENERATOR_C__STRUCTURES_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_support/registry.h"

namespace structures {

// The layout every sequence record shares.
struct Record {
  void * data;
  std::size_t size;
  std::size_t capacity;
};

inline std::vector<const test_structure_entry *> all()
{
  std::vector<const test_structure_entry *> out;
  for (std::size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    out.push_back(&talvoren_protocol__test_registry[i]);
  }
  return out;
}

inline const test_structure_entry * find(const std::string & c_name)
{
  for (const auto * e : all()) {
    if (c_name == e->c_name) {
      return e;
    }
  }
  return nullptr;
}

// Element `i` of an array of structures of entry `e`.
inline void * element(const test_structure_entry & e, void * data, std::size_t i)
{
  return static_cast<unsigned char *>(data) + i * e.size;
}

// A sequence of `n` elements filled with seeds first_seed, first_seed+1, ...
// (null when an allocation fails; nothing is left allocated then).
inline Record * filled_sequence(const test_structure_entry & e, std::size_t n, uint32_t first_seed)
{
  auto * r = static_cast<Record *>(e.sequence_create(n));
  for (std::size_t i = 0; r && i < n; ++i) {
    if (!e.fill(element(e, r->data, i), first_seed + static_cast<uint32_t>(i))) {
      e.sequence_destroy(r);
      return nullptr;
    }
  }
  return r;
}

// Suitably aligned caller-provided memory for one structure, filled with
// `byte`.
class Storage {
 public:
  Storage(std::size_t size, unsigned char byte)
  : size_(size), p_(std::aligned_alloc(16, (size + 15) / 16 * 16))
  {
    std::memset(p_, byte, size_);
  }
  ~Storage() {std::free(p_);}
  Storage(const Storage &) = delete;
  Storage & operator=(const Storage &) = delete;
  void * get() const {return p_;}
  unsigned char * bytes() const {return static_cast<unsigned char *>(p_);}

 private:
  std::size_t size_;
  void * p_;
};

}  // namespace structures

#endif  // TESTS__GENERATOR_C__STRUCTURES_H_
