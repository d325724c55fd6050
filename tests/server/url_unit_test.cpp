#include <gtest/gtest.h>

#include "hostkit/server_url.h"

namespace hostkit {
namespace {

using std::chrono::milliseconds;

ServerOptions Parsed(std::string_view url) {
  ServerOptions options;
  std::string error;
  EXPECT_TRUE(ParseServerUrl(url, &options, &error)) << url << ": " << error;
  return options;
}

TEST(ServerUrl, Addresses) {
  EXPECT_EQ(Parsed("redis://localhost").nodes.front(), (ServerAddress{"localhost", 6379}));
  EXPECT_EQ(Parsed("redis://10.0.0.1:7000/").nodes.front(), (ServerAddress{"10.0.0.1", 7000}));
  EXPECT_EQ(Parsed("redis://[::1]:7000").nodes.front(), (ServerAddress{"::1", 7000}));
  EXPECT_EQ(Parsed("redis://[::1]").nodes.front(), (ServerAddress{"::1", 6379}));
  EXPECT_EQ(Parsed("redis+unix:///run/redis%20one.sock").nodes.front(), (ServerAddress{"/run/redis one.sock", 0}));
}

TEST(ServerUrl, AddressesAsText) {
  EXPECT_EQ(ToText({"localhost", 6379}), "localhost:6379");
  EXPECT_EQ(ToText({"::1", 6379}), "[::1]:6379");
  EXPECT_EQ(ToText({"/run/redis.sock", 0}), "/run/redis.sock");
}

TEST(ServerUrl, Credentials) {
  ServerOptions options = Parsed("redis://ann:p%40ss%3a@host");
  EXPECT_EQ(options.user, "ann");
  EXPECT_EQ(options.password, "p@ss:");
  options = Parsed("redis://:secret@host");
  EXPECT_EQ(options.user, "");
  EXPECT_EQ(options.password, "secret");
  options = Parsed("redis+unix://:secret@/run/redis.sock");
  EXPECT_EQ(options.password, "secret");
  EXPECT_EQ(options.nodes.front().host, "/run/redis.sock");
}

TEST(ServerUrl, Options) {
  ServerOptions options =
      Parsed("redis://host?connect_timeout=10&timeout=20&wait=2&prefix=lab%3a&node=other:1&node=third");
  EXPECT_EQ(options.connect_timeout, milliseconds(10));
  EXPECT_EQ(options.timeout, milliseconds(20));
  EXPECT_EQ(options.wait, 2);
  EXPECT_EQ(options.prefix, "lab:");
  EXPECT_EQ(options.nodes, (std::vector<ServerAddress>{{"host", 6379}, {"other", 1}, {"third", 6379}}));
  options = Parsed("redis://host");
  EXPECT_EQ(options.wait, 0);
  EXPECT_EQ(options.prefix, "");
}

TEST(ServerUrl, MalformedOnesAreRefusedWithoutBeingQuoted) {
  constexpr std::string_view kMalformed[] = {
      "http://pa55word",
      "redis://",
      "redis://:pa55word@",
      "redis://pa55word@host",
      "redis://:pa55word@host:0",
      "redis://:pa55word@host:65536",
      "redis://:pa55word@host:x",
      "redis://:pa55word%4@host",
      "redis://:%zzpa55word@h",
      "redis://:%00pa55word@h",
      "redis://%zz:pa55word@h",
      "redis://[::1pa55word",
      "redis://:pa55word@[::1]7",
      "redis+unix://",
      "redis+unix://:pa55word@",
      "redis://host?pa55word",
      "redis://host?pa55word=1",
      "redis://host?timeout=0",
      "redis://host?timeout=pa55word",
      "redis://host?wait=-1",
      "redis://host?wait=pa55word",
      "redis://host?node=",
      "redis://host?node=pa55word:0",
      "redis://:x?pa55word@host",
      "redis://host?prefix=%",
  };
  for (const std::string_view url : kMalformed) {
    ServerOptions options;
    std::string error;
    EXPECT_FALSE(ParseServerUrl(url, &options, &error)) << url;
    EXPECT_FALSE(error.empty()) << url;
    EXPECT_EQ(error.find("pa55word"), std::string::npos) << error;
  }
}

TEST(ServerUrl, OnlyItsSchemesAreServers) {
  EXPECT_TRUE(IsServerUrl("redis://host"));
  EXPECT_TRUE(IsServerUrl("redis+unix:///socket"));
  EXPECT_FALSE(IsServerUrl("redis:"));
  EXPECT_FALSE(IsServerUrl("/var/lib/store"));
}

}  // namespace
}  // namespace hostkit
