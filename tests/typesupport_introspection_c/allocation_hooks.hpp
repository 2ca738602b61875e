// Replaces the process's malloc family with one that, while a window is
// open on the calling thread, counts the allocations that reach it and can
// make one of them fail. The default allocator of rcutils calls malloc,
// calloc, realloc and free, so every allocation of the message functions
// passes through here.
#pragma once

struct AllocationCounts
{
  bool open = false;
  long fail_at = 0;
  long requests = 0;
  long live = 0;
  bool failed = false;
};

// Windows nest: an inner window counts on its own and, when it closes,
// adds its live blocks to the window around it.
struct AllocationWindow
{
  // Opens a window; with fail_at > 0 the fail_at-th allocation in it
  // returns null.
  explicit AllocationWindow(long fail_at = 0);
  ~AllocationWindow();
  AllocationWindow(const AllocationWindow &) = delete;
  AllocationWindow & operator=(const AllocationWindow &) = delete;

  // Allocation requests seen so far in the window, the failed one included.
  long requests() const;
  // Whether the chosen allocation has failed.
  bool failed() const;
  // Blocks allocated in the window and not yet freed (frees of older
  // blocks count too, so a release of more than was made shows negative).
  long live() const;

private:
  AllocationCounts outer_;
};
