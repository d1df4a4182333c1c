/* The start file the 32-bit DLL links in place of the compiler's crtbegin.o (gcc -B): it
   registers the DLL's DWARF unwind tables with the unwinder linked into the DLL, and only there.
   The compiler's own looks for libgcc_s_dw2-1.dll in the process first and, where another
   plug-in loaded it, registers them with that one, where the DLL's unwinder never looks: the
   first exception then ends in std::terminate. crtend.o's constructor calls
   __gcc_register_frame; __EH_FRAME_BEGIN__ starts the tables, as this object comes before every
   other one but the CRT's entry. */

void __register_frame_info(const void* Begin, void* Object);
void* __deregister_frame_info(const void* Begin);
int atexit(void (*Function)(void));

static const char __EH_FRAME_BEGIN__[] __attribute__((used, section(".eh_frame"), aligned(4))) = {};

/* libgcc's struct object, six words on i686, filled in by the unwinder; room to spare. */
static void* Object[16];

void __gcc_deregister_frame(void) {
  __deregister_frame_info(__EH_FRAME_BEGIN__);
}

void __gcc_register_frame(void) {
  __register_frame_info(__EH_FRAME_BEGIN__, Object);
  atexit(__gcc_deregister_frame);
}
