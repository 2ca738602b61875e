// Serialize and deserialize throughput of the C++ CDR callbacks for the same
// four payloads as the C benchmark, built into one program with it so that
// one run sets C++, C and memcpy of the same bytes side by side:
//   Image        sensor_msgs/Image with 1 MiB of uint8 data
//   Doubles      std_msgs/Float64MultiArray with 100,000 doubles
//   Strings      talvoren_protocol ArmTaskDecisionContext with 2,000 strings
//   Path         nav_msgs/Path with 1,000 PoseStamped
// Bytes per second are those of the encoding. Run:
//   build/bench/typesupport_fastrtps_cpp/bench_cdr
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "nav_msgs/msg/detail/path__rosidl_typesupport_fastrtps_cpp.hpp"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "sensor_msgs/msg/detail/image__rosidl_typesupport_fastrtps_cpp.hpp"
#include "std_msgs/msg/detail/float64_multi_array__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/arm_task_decision_context__rosidl_typesupport_fastrtps_cpp.hpp"

namespace {

// One payload: a filled message, its callbacks record and its encoding.
struct CppPayload
{
  const message_type_support_callbacks_t * callbacks;
  std::shared_ptr<void> message;
  std::vector<char> encoding;
};

template<class T>
CppPayload make(std::shared_ptr<T> message)
{
  CppPayload p;
  p.callbacks = static_cast<const message_type_support_callbacks_t *>(
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<T>()->data);
  p.message = message;
  eprosima::fastcdr::FastBuffer buffer;
  eprosima::fastcdr::Cdr cdr(buffer);
  p.callbacks->cdr_serialize(message.get(), cdr);
  p.encoding.assign(buffer.getBuffer(), buffer.getBuffer() + cdr.getSerializedDataLength());
  return p;
}

CppPayload image()
{
  auto m = std::make_shared<sensor_msgs::msg::Image>();
  m->header.frame_id = "camera_color_optical_frame";
  m->height = 512;
  m->width = 2048;
  m->encoding = "mono8";
  m->step = 2048;
  m->data.resize(1 << 20);
  for (size_t i = 0; i < m->data.size(); ++i) {
    m->data[i] = static_cast<uint8_t>(i * 31u);
  }
  return make(m);
}

CppPayload doubles()
{
  auto m = std::make_shared<std_msgs::msg::Float64MultiArray>();
  m->data.resize(100000);
  for (size_t i = 0; i < m->data.size(); ++i) {
    m->data[i] = 0.5 * static_cast<double>(i);
  }
  return make(m);
}

CppPayload strings()
{
  auto m = std::make_shared<talvoren_protocol::msg::ArmTaskDecisionContext>();
  m->toilet_info = "toilet 3, lid closed";
  for (size_t i = 0; i < 1000; ++i) {
    m->spot_info_task_name.push_back("spot_cleaning_task_" + std::to_string(i));
    m->spot_info.push_back("{\"zone\": " + std::to_string(i % 17) + ", \"dirt\": \"urine\", \"level\": 2}");
  }
  m->dirty_image_path = "/data/images/dirty/0001.png";
  return make(m);
}

CppPayload path()
{
  auto m = std::make_shared<nav_msgs::msg::Path>();
  m->header.frame_id = "map";
  m->poses.resize(1000);
  for (size_t i = 0; i < m->poses.size(); ++i) {
    auto & p = m->poses[i];
    p.header.stamp.sec = static_cast<int32_t>(i);
    p.header.frame_id = "map";
    p.pose.position.x = 0.1 * static_cast<double>(i);
    p.pose.position.y = -0.2 * static_cast<double>(i);
    p.pose.orientation.z = 0.7071;
    p.pose.orientation.w = 0.7071;
  }
  return make(m);
}

struct CppPayloads
{
  CppPayload image = ::image();
  CppPayload doubles = ::doubles();
  CppPayload strings = ::strings();
  CppPayload path = ::path();
};

CppPayloads & payloads()
{
  static CppPayloads all;
  return all;
}

void serialize(benchmark::State & state, CppPayload & p)
{
  std::vector<char> storage(p.encoding.size());
  eprosima::fastcdr::FastBuffer buffer(storage.data(), storage.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  for (auto _ : state) {
    cdr.reset();
    p.callbacks->cdr_serialize(p.message.get(), cdr);
    benchmark::DoNotOptimize(storage.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.encoding.size()));
}

// Reads into one message again and again, as a subscriber that reuses its
// message does: vectors and strings keep their storage.
void deserialize(benchmark::State & state, CppPayload & p)
{
  std::vector<char> storage = p.encoding;
  eprosima::fastcdr::FastBuffer buffer(storage.data(), storage.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  for (auto _ : state) {
    cdr.reset();
    p.callbacks->cdr_deserialize(cdr, p.message.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.encoding.size()));
}

#define CPP_PAYLOAD_BENCHMARKS(NAME) \
  void NAME ## _cpp_serialize(benchmark::State & s) {serialize(s, payloads().NAME);} \
  void NAME ## _cpp_deserialize(benchmark::State & s) {deserialize(s, payloads().NAME);} \
  BENCHMARK(NAME ## _cpp_serialize); \
  BENCHMARK(NAME ## _cpp_deserialize);

CPP_PAYLOAD_BENCHMARKS(image)
CPP_PAYLOAD_BENCHMARKS(doubles)
CPP_PAYLOAD_BENCHMARKS(strings)
CPP_PAYLOAD_BENCHMARKS(path)

}  // namespace
