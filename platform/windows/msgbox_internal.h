// Inside the message boxes: what text scripts queue.
#pragma once

#include <cstddef>

namespace platform::win {

// Answers queued by a text script carry its tag, so that those no box took
// can be taken back when the script ends: a stray answer must not answer a
// later, unrelated box.
void queue_tagged_message_box_answer(const void* tag, int answer);
size_t drop_tagged_message_box_answers(const void* tag);

}  // namespace platform::win
