/*
 * Writes each list of settings as ticket text and parses that text into a document, without a file
 * in between.
 */
#include "job_ticket.h"

#include "ticket_writer.h"

#include <gtest/gtest.h>

#include <span>

namespace testing_support {

std::vector<platform::xml::Document> make_tickets(const std::vector<std::vector<std::string>>& tickets) {
  std::vector<platform::xml::Document> out;
  for (size_t i = 0; i < tickets.size(); ++i) {
    auto doc = platform::xml::Document::create();
    const auto text = write_ticket(tickets[i]);
    EXPECT_TRUE(text) << "ticket " << i << ": " << (text ? "" : text.error().message);
    if (text) {
      // The bytes a filter would read from the ticket's part.
      const Status loaded = doc.load(std::as_bytes(std::span(*text)));
      EXPECT_TRUE(loaded) << "ticket " << i << ": " << (loaded ? "" : loaded.error().message);
    }
    // Added even after a failure, so out[i] stays the ticket of tickets[i] and make_ticket's
    // front() has an element to take.
    out.push_back(std::move(doc));
  }
  return out;
}

platform::xml::Document make_ticket(const std::vector<std::string>& settings) {
  return std::move(make_tickets({settings}).front());
}

}  // namespace testing_support
