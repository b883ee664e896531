// The process's memory: what the map's caches drop must leave the resident size, not stay in the
// heap. The drawing threads share two heaps (the C library would otherwise make up to eight a
// core, each keeping what was freed in it), and after a drawing that read and dropped a lot the
// heap's wholly free pages are given back.
#pragma once

// Called once, first thing, by the program.
void ShareTwoHeaps();

// Gives the heap's wholly free pages back to the system: after a drawing of new ground (a new
// place's extracts and heights read, pictures made and dropped), so that the next one starts from
// what is kept.
void GiveFreedPagesBack();
