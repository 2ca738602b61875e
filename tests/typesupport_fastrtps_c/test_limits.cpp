// A text too long for a CDR string length. In a program of its own, without
// AddressSanitizer, whose checks of every byte of a 4 GiB text would take
// far longer than the text itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "cdr_support.hpp"
#include "fastcdr/exceptions/BadParamException.h"
#include "talvoren_protocol/srv/speak.h"

namespace {

using cdr_test::Message;
using eprosima::fastcdr::exception::BadParamException;

// A text of 2^32 - 1 characters or more has no length. The long text lies in
// one 2 MiB block of 'a's mapped 2048 times in a row (4 GiB of address
// space, 2 MiB of memory), followed by a page of NULs.
TEST(Limits, StringTooLongForItsLengthIsRefused)
{
  const size_t block = size_t{2} << 20;
  const size_t length = size_t{1} << 32;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char * base = static_cast<char *>(
    mmap(nullptr, length + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  const int fd = memfd_create("letters", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, block), 0);
  void * letters = mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(letters, MAP_FAILED);
  std::memset(letters, 'a', block);
  munmap(letters, block);
  for (size_t offset = 0; offset < length; offset += block) {
    ASSERT_NE(mmap(base + offset, block, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd, 0), MAP_FAILED);
  }
  close(fd);
  ASSERT_NE(mmap(base + length, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), MAP_FAILED);

  const auto & e = cdr_test::structure("talvoren_protocol__srv__Speak_Request");
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__srv__Speak_Request>();
  const rosidl_runtime_c__String saved = m->text;
  m->text = rosidl_runtime_c__String{base, length, length + 1};
  {
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr), BadParamException);
    EXPECT_EQ(cdr.getSerializedDataLength(), 0u);
  }
  // a large `size` with an early NUL is a short text, written as such
  munmap(base, length + page);
  char * zeros = static_cast<char *>(
    mmap(nullptr, length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  ASSERT_NE(zeros, MAP_FAILED);
  zeros[0] = 'a';
  zeros[1] = 'b';
  m->text = rosidl_runtime_c__String{zeros, length, length + 1};
  eprosima::fastcdr::FastBuffer buffer;
  eprosima::fastcdr::Cdr cdr(buffer);
  EXPECT_TRUE(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr));
  EXPECT_EQ(cdr.getSerializedDataLength(), 7u);
  m->text = saved;
  munmap(zeros, length + page);
}

}  // namespace
