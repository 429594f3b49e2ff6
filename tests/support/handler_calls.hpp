#pragma once
// A fixture that sends calls through the command handler with JSON text, as the page does, with a
// real folder for the calls to work in.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "support/temp_folder.hpp"

namespace tolvo::testing {

class HandlerCalls : public ::testing::Test {
 protected:
  AppState state;
  TempFolder dir;

  std::optional<Answer> call(std::string_view name, const std::string& args) {
    return dispatch_command(name, boost::json::parse(args), state);
  }
  // The answer of a call that must succeed.
  std::string ok(std::string_view name, const std::string& args) { return answered(name, args, true); }
  // The rejection of a call that must fail.
  std::string rejected(std::string_view name, const std::string& args) { return answered(name, args, false); }

 private:
  std::string answered(std::string_view name, const std::string& args, bool expect_ok) {
    auto answer = call(name, args);
    if (!answer) return "declined";
    EXPECT_EQ(answer->ok, expect_ok) << name << ": " << answer->json;
    return answer->json;
  }
};

}  // namespace tolvo::testing
