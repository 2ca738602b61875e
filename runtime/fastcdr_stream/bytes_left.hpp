// How many bytes a Fast-CDR stream has left to read, for the C and the C++
// CDR helpers. Each helper is compiled into its own library and neither
// library links the other, so everything here has internal linkage: every
// library keeps its own hidden copy and exports nothing of it.
#ifndef TALVOREN__FASTCDR_STREAM__BYTES_LEFT_HPP_
#define TALVOREN__FASTCDR_STREAM__BYTES_LEFT_HPP_

#include <stddef.h>

#include <type_traits>
#include <utility>

#include "fastcdr/Cdr.h"
#include "fastcdr/config.h"

// bytes_left() reads a private member of Fast-CDR 1.x's stream; another major
// version lays the stream out differently, so building against one stops
// here rather than reading whatever lies there.
#if !defined(FASTCDR_VERSION_MAJOR) || FASTCDR_VERSION_MAJOR != 1
#error "fastcdr_stream/bytes_left.hpp reads eprosima::fastcdr::Cdr::m_lastPosition, a private member of Fast-CDR 1.x; port bytes_left() to this Fast-CDR version"
#endif

namespace talvoren_fastcdr_stream
{

namespace
{

// Fast-CDR keeps the end of the readable bytes in a private member and has
// no accessor for it. An explicit template instantiation may name a private
// member, so the instantiation below hands its address to
// end_of_stream_member(), through which bytes_left() reads it.
using EndMember = eprosima::fastcdr::FastBuffer::iterator eprosima::fastcdr::Cdr::*;

EndMember end_of_stream_member();

template<EndMember Member>
struct EndOfStream
{
  friend EndMember end_of_stream_member()
  {
    return Member;
  }
};

template struct EndOfStream<&eprosima::fastcdr::Cdr::m_lastPosition>;

// The end and the current position are subtracted as raw pointers into the
// same buffer.
static_assert(
  std::is_same<decltype(&std::declval<eprosima::fastcdr::FastBuffer::iterator &>()), char *>::value &&
  std::is_same<decltype(std::declval<eprosima::fastcdr::Cdr &>().getCurrentPosition()), char *>::value,
  "bytes_left() needs the stream's positions as char pointers");

size_t bytes_left(eprosima::fastcdr::Cdr & cdr)
{
  eprosima::fastcdr::FastBuffer::iterator & end = cdr.*end_of_stream_member();
  return static_cast<size_t>(&end - cdr.getCurrentPosition());
}

}  // namespace

}  // namespace talvoren_fastcdr_stream

#endif  // TALVOREN__FASTCDR_STREAM__BYTES_LEFT_HPP_
