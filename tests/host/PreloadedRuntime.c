/* Another plug-in's MinGW runtime (libgcc_s_dw2-1.dll), loaded by the editor before Marigold: it
   exports the registration of unwind tables, and tables handed to it are lost to Marigold's own
   unwinder, as they are with the real one. */

__declspec(dllexport) void __register_frame_info(const void* Begin, void* Object) {
  (void)Begin;
  (void)Object;
}

__declspec(dllexport) void* __deregister_frame_info(const void* Begin) {
  (void)Begin;
  return 0;
}
