/*
 * Hands callers a reference to one shared record, created on first use.
 */
#include <common/records/devoption_record.h>

DevOption& default_devoption() {
  static DevOption record{};
  return record;
}
