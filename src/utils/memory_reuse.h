#pragma once

namespace plovar {

// Has the allocator keep the memory that is freed for the next use instead
// of giving it back to the system at once: a page of a long log takes and
// frees a few hundred megabytes in small blocks, and memory taken anew costs
// a page fault per page on its first use. To be called once, before the
// application object is made.
void keepFreedMemoryForReuse();

} // namespace plovar
