// An object that holds MMX instructions, to show that the MMX check of the
// built programs finds them. Never linked into anything.
void MmxFixture() { asm volatile("movq %%mm0, %%mm1\n\temms" ::: "mm0", "mm1"); }
