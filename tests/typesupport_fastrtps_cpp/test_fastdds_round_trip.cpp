// A real middleware round trip: Fast DDS, with a TopicDataType that
// serializes and deserializes through the package's C++ CDR callbacks
// record as a ROS 2 middleware does (encapsulation header, then the
// message), publishes structures on one participant of this machine (UDP on
// the loopback interface only; the writer and the reader match inside the
// participant) and receives them equal. Every wait is bounded.
#include <gtest/gtest.h>

#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastrtps/rtps/common/SerializedPayload.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "cpp_cdr_support.hpp"
#include "talvoren_protocol/action/detail/planner__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/dect_objects2_d__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/execute_local_cleaning__rosidl_typesupport_fastrtps_cpp.hpp"

namespace {

namespace dds = eprosima::fastdds::dds;
using eprosima::fastrtps::rtps::SerializedPayload_t;

// The CDR type of one structure, backed by its C++ CDR callbacks record.
class CallbacksType : public dds::TopicDataType
{
public:
  explicit CallbacksType(const cpp_test_structure_entry & entry)
  : entry_(entry), callbacks_(cpp_cdr_test::callbacks(entry.c_name))
  {
    setName((std::string(callbacks_->message_namespace_) + "::dds_::" + callbacks_->message_name_ + "_").c_str());
    char bounds_info = 0;
    const size_t max_size = callbacks_->max_serialized_size(bounds_info);
    // the encapsulation header, then the message; an unbounded type starts
    // from a small buffer that grows with the samples
    m_typeSize = static_cast<uint32_t>(4 + (bounds_info == 0 ? 1024 : max_size));
    m_isGetKeyDefined = false;
  }

  bool serialize(void * data, SerializedPayload_t * payload) override
  {
    eprosima::fastcdr::FastBuffer buffer(reinterpret_cast<char *>(payload->data), payload->max_size);
    eprosima::fastcdr::Cdr cdr(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
    payload->encapsulation = cdr.endianness() == eprosima::fastcdr::Cdr::BIG_ENDIANNESS ? CDR_BE : CDR_LE;
    cdr.serialize_encapsulation();
    if (!callbacks_->cdr_serialize(data, cdr)) {
      return false;
    }
    payload->length = static_cast<uint32_t>(cdr.getSerializedDataLength());
    return true;
  }

  bool deserialize(SerializedPayload_t * payload, void * data) override
  {
    eprosima::fastcdr::FastBuffer buffer(reinterpret_cast<char *>(payload->data), payload->length);
    eprosima::fastcdr::Cdr cdr(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
    try {
      cdr.read_encapsulation();
      return callbacks_->cdr_deserialize(cdr, data);
    } catch (const eprosima::fastcdr::exception::Exception &) {
      return false;
    }
  }

  std::function<uint32_t()> getSerializedSizeProvider(void * data) override
  {
    return [this, data]() {return 4 + callbacks_->get_serialized_size(data);};
  }

  void * createData() override {return entry_.create();}
  void deleteData(void * data) override {entry_.destroy(data);}
  bool getKey(void *, eprosima::fastrtps::rtps::InstanceHandle_t *, bool) override {return false;}

private:
  const cpp_test_structure_entry & entry_;
  const message_type_support_callbacks_t * callbacks_;
};

class FastDdsRoundTrip : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dds::DomainParticipantQos qos;
    qos.name("talvoren_protocol_round_trip");
    qos.transport().use_builtin_transports = false;
    auto udp = std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>();
    udp->interfaceWhiteList.push_back("127.0.0.1");
    qos.transport().user_transports.push_back(udp);
    // a domain of its own, away from other tests on this machine
    participant_ = dds::DomainParticipantFactory::get_instance()->create_participant(
      static_cast<dds::DomainId_t>(100 + getpid() % 100), qos);
    ASSERT_NE(participant_, nullptr);
    publisher_ = participant_->create_publisher(dds::PUBLISHER_QOS_DEFAULT);
    subscriber_ = participant_->create_subscriber(dds::SUBSCRIBER_QOS_DEFAULT);
    ASSERT_TRUE(publisher_ && subscriber_);
  }

  void TearDown() override
  {
    if (participant_) {
      participant_->delete_contained_entities();
      dds::DomainParticipantFactory::get_instance()->delete_participant(participant_);
    }
  }

  // Publishes `sent` (an object of the structure's class) on a topic of its
  // type and returns the bytes of what the reader took, or fails.
  void round_trip(const cpp_test_structure_entry & entry, void * sent)
  {
    dds::TypeSupport type(new CallbacksType(entry));
    ASSERT_EQ(type.register_type(participant_), ReturnCode_t::RETCODE_OK);
    dds::Topic * topic = participant_->create_topic(
      std::string("rt/") + entry.c_name, type.get_type_name(), dds::TOPIC_QOS_DEFAULT);
    ASSERT_NE(topic, nullptr);

    dds::DataWriterQos wqos = dds::DATAWRITER_QOS_DEFAULT;
    wqos.reliability().kind = dds::RELIABLE_RELIABILITY_QOS;
    wqos.history().kind = dds::KEEP_ALL_HISTORY_QOS;
    wqos.publish_mode().kind = dds::ASYNCHRONOUS_PUBLISH_MODE;
    wqos.endpoint().history_memory_policy = eprosima::fastrtps::rtps::DYNAMIC_RESERVE_MEMORY_MODE;
    dds::DataReaderQos rqos = dds::DATAREADER_QOS_DEFAULT;
    rqos.reliability().kind = dds::RELIABLE_RELIABILITY_QOS;
    rqos.history().kind = dds::KEEP_ALL_HISTORY_QOS;
    rqos.endpoint().history_memory_policy = eprosima::fastrtps::rtps::DYNAMIC_RESERVE_MEMORY_MODE;
    dds::DataReader * reader = subscriber_->create_datareader(topic, rqos);
    dds::DataWriter * writer = publisher_->create_datawriter(topic, wqos);
    ASSERT_TRUE(reader && writer);

    // bounded waits: the match, then the sample
    dds::PublicationMatchedStatus matched;
    for (int i = 0; i < 100 && (writer->get_publication_matched_status(matched), matched.current_count == 0); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(matched.current_count, 1);
    ASSERT_TRUE(writer->write(sent));
    ASSERT_TRUE(reader->wait_for_unread_message(eprosima::fastrtps::Duration_t(10, 0)))
      << "no sample of " << entry.c_name << " within 10 s";

    cpp_cdr_test::Object received(entry);
    dds::SampleInfo info;
    ASSERT_EQ(reader->take_next_sample(received.get(), &info), ReturnCode_t::RETCODE_OK);
    EXPECT_TRUE(info.valid_data);
    EXPECT_EQ(cpp_cdr_test::serialize(entry.c_name, received.get()), cpp_cdr_test::serialize(entry.c_name, sent));
  }

  // An object of the structure filled with content by the C test fill.
  std::unique_ptr<cpp_cdr_test::Object> filled(const cpp_test_structure_entry & entry, uint32_t seed)
  {
    auto object = std::make_unique<cpp_cdr_test::Object>(entry);
    cdr_test::Message c_message(cdr_test::structure(entry.c_name), seed);
    entry.copy_from_c(c_message.get(), object->get());
    return object;
  }

  dds::DomainParticipant * participant_ = nullptr;
  dds::Publisher * publisher_ = nullptr;
  dds::Subscriber * subscriber_ = nullptr;
};

TEST_F(FastDdsRoundTrip, DetectionsWithAOneMebibyteImage)
{
  const auto & entry = cpp_cdr_test::structure("talvoren_protocol__msg__DectObjects2D");
  auto object = filled(entry, 3);
  auto * m = static_cast<talvoren_protocol::msg::DectObjects2D *>(object->get());
  m->img.height = 512;
  m->img.width = 2048;
  m->img.step = 2048;
  m->img.encoding = "mono8";
  m->img.data.resize(size_t{1} << 20);
  for (size_t i = 0; i < m->img.data.size(); ++i) {
    m->img.data[i] = static_cast<uint8_t>(i * 31u);
  }
  round_trip(entry, object->get());
}

TEST_F(FastDdsRoundTrip, ServiceRequest)
{
  const auto & entry = cpp_cdr_test::structure("talvoren_protocol__srv__ExecuteLocalCleaning_Request");
  round_trip(entry, filled(entry, 11)->get());
}

TEST_F(FastDdsRoundTrip, ActionFeedbackMessage)
{
  const auto & entry = cpp_cdr_test::structure("talvoren_protocol__action__Planner_FeedbackMessage");
  round_trip(entry, filled(entry, 17)->get());
}

}  // namespace
