// Serialize and deserialize throughput of the C CDR callbacks for four
// kinds of payload, each beside memcpy of the same number of bytes in the
// same run:
//   Image        sensor_msgs/Image with 1 MiB of uint8 data
//   Doubles      std_msgs/Float64MultiArray with 100,000 doubles
//   Strings      talvoren_protocol ArmTaskDecisionContext with 2,000 strings
//   Path         nav_msgs/Path with 1,000 PoseStamped
// Bytes per second are those of the encoding. Run:
//   build/bench/typesupport_fastrtps_c/bench_cdr_c
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "nav_msgs/msg/detail/path__rosidl_typesupport_fastrtps_c.h"
#include "nav_msgs/msg/path.h"
#include "rosidl_runtime_c/primitives_sequence_functions.h"
#include "rosidl_runtime_c/string_functions.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "sensor_msgs/msg/detail/image__rosidl_typesupport_fastrtps_c.h"
#include "sensor_msgs/msg/image.h"
#include "std_msgs/msg/detail/float64_multi_array__rosidl_typesupport_fastrtps_c.h"
#include "std_msgs/msg/float64_multi_array.h"
#include "talvoren_protocol/msg/arm_task_decision_context.h"
#include "talvoren_protocol/msg/detail/arm_task_decision_context__rosidl_typesupport_fastrtps_c.h"
#include "geometry_msgs/msg/pose_stamped.h"

namespace {

// One payload: a filled message, its callbacks and its encoding.
struct Payload
{
  const message_type_support_callbacks_t * callbacks;
  void * message;
  void (* destroy)(void *);
  std::vector<char> encoding;
};

template<class T>
Payload make(const rosidl_message_type_support_t * handle, T * message, void (* destroy)(T *))
{
  Payload p;
  p.callbacks = static_cast<const message_type_support_callbacks_t *>(handle->data);
  p.message = message;
  p.destroy = reinterpret_cast<void (*)(void *)>(destroy);
  eprosima::fastcdr::FastBuffer buffer;
  eprosima::fastcdr::Cdr cdr(buffer);
  if (!p.callbacks->cdr_serialize(message, cdr)) {
    std::fprintf(stderr, "serializing the payload failed\n");
    std::abort();
  }
  p.encoding.assign(buffer.getBuffer(), buffer.getBuffer() + cdr.getSerializedDataLength());
  return p;
}

void set_string(rosidl_runtime_c__String & s, const std::string & text)
{
  rosidl_runtime_c__String__assign(&s, text.c_str());
}

Payload image()
{
  auto * m = sensor_msgs__msg__Image__create();
  set_string(m->header.frame_id, "camera_color_optical_frame");
  m->height = 512;
  m->width = 2048;
  set_string(m->encoding, "mono8");
  m->step = 2048;
  rosidl_runtime_c__uint8__Sequence__init(&m->data, 1 << 20);
  for (size_t i = 0; i < m->data.size; ++i) {
    m->data.data[i] = static_cast<uint8_t>(i * 31u);
  }
  return make(rosidl_typesupport_fastrtps_c__get_message_type_support_handle__sensor_msgs__msg__Image(), m,
           sensor_msgs__msg__Image__destroy);
}

Payload doubles()
{
  auto * m = std_msgs__msg__Float64MultiArray__create();
  rosidl_runtime_c__double__Sequence__init(&m->data, 100000);
  for (size_t i = 0; i < m->data.size; ++i) {
    m->data.data[i] = 0.5 * static_cast<double>(i);
  }
  return make(
    rosidl_typesupport_fastrtps_c__get_message_type_support_handle__std_msgs__msg__Float64MultiArray(), m,
    std_msgs__msg__Float64MultiArray__destroy);
}

Payload strings()
{
  auto * m = talvoren_protocol__msg__ArmTaskDecisionContext__create();
  set_string(m->toilet_info, "toilet 3, lid closed");
  rosidl_runtime_c__String__Sequence__init(&m->spot_info_task_name, 1000);
  rosidl_runtime_c__String__Sequence__init(&m->spot_info, 1000);
  for (size_t i = 0; i < 1000; ++i) {
    set_string(m->spot_info_task_name.data[i], "spot_cleaning_task_" + std::to_string(i));
    set_string(m->spot_info.data[i], "{\"zone\": " + std::to_string(i % 17) + ", \"dirt\": \"urine\", \"level\": 2}");
  }
  set_string(m->dirty_image_path, "/data/images/dirty/0001.png");
  return make(
    rosidl_typesupport_fastrtps_c__get_message_type_support_handle__talvoren_protocol__msg__ArmTaskDecisionContext(),
    m, talvoren_protocol__msg__ArmTaskDecisionContext__destroy);
}

Payload path()
{
  auto * m = nav_msgs__msg__Path__create();
  set_string(m->header.frame_id, "map");
  geometry_msgs__msg__PoseStamped__Sequence__init(&m->poses, 1000);
  for (size_t i = 0; i < m->poses.size; ++i) {
    auto & p = m->poses.data[i];
    p.header.stamp.sec = static_cast<int32_t>(i);
    set_string(p.header.frame_id, "map");
    p.pose.position.x = 0.1 * static_cast<double>(i);
    p.pose.position.y = -0.2 * static_cast<double>(i);
    p.pose.orientation.z = 0.7071;
    p.pose.orientation.w = 0.7071;
  }
  return make(rosidl_typesupport_fastrtps_c__get_message_type_support_handle__nav_msgs__msg__Path(), m,
           nav_msgs__msg__Path__destroy);
}

struct Payloads
{
  Payload image = ::image();
  Payload doubles = ::doubles();
  Payload strings = ::strings();
  Payload path = ::path();
};

Payloads & payloads()
{
  static Payloads all;
  return all;
}

void serialize(benchmark::State & state, Payload & p)
{
  std::vector<char> storage(p.encoding.size());
  eprosima::fastcdr::FastBuffer buffer(storage.data(), storage.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  for (auto _ : state) {
    cdr.reset();
    if (!p.callbacks->cdr_serialize(p.message, cdr)) {
      state.SkipWithError("serialize failed");
      break;
    }
    benchmark::DoNotOptimize(storage.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.encoding.size()));
}

// Reads into one message again and again, as a subscriber that reuses its
// message does: every sequence is released and created anew each time.
void deserialize(benchmark::State & state, Payload & p)
{
  std::vector<char> storage = p.encoding;
  eprosima::fastcdr::FastBuffer buffer(storage.data(), storage.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  for (auto _ : state) {
    cdr.reset();
    if (!p.callbacks->cdr_deserialize(cdr, p.message)) {
      state.SkipWithError("deserialize failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.encoding.size()));
}

void copy(benchmark::State & state, Payload & p)
{
  std::vector<char> from = p.encoding;
  std::vector<char> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.encoding.size()));
}

#define PAYLOAD_BENCHMARKS(NAME) \
  void NAME ## _serialize(benchmark::State & s) {serialize(s, payloads().NAME);} \
  void NAME ## _deserialize(benchmark::State & s) {deserialize(s, payloads().NAME);} \
  void NAME ## _memcpy(benchmark::State & s) {copy(s, payloads().NAME);} \
  BENCHMARK(NAME ## _serialize); \
  BENCHMARK(NAME ## _deserialize); \
  BENCHMARK(NAME ## _memcpy);

PAYLOAD_BENCHMARKS(image)
PAYLOAD_BENCHMARKS(doubles)
PAYLOAD_BENCHMARKS(strings)
PAYLOAD_BENCHMARKS(path)

}  // namespace

BENCHMARK_MAIN();
