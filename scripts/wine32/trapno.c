/* Preloaded into every 32-bit Wine process that runs under qemu-i386 (through the i386 root's
   /etc/ld.so.preload, so 64-bit processes never see it).

   qemu hands a guest page fault to the signal handler with the trap number -1. Wine's i386
   fault handler reads the trap number to tell an access violation from other faults and, not
   finding 14 (page fault), raises an illegal instruction instead: caught access violations,
   stack growth and write watches all break. This wraps the SIGSEGV handler Wine installs and
   gives it the page-fault number the hardware would have reported.

   Built with the host compiler alone (gcc -m32 -shared -nostdlib): no 32-bit C library headers
   are needed, so the few types used are declared here as the i386 C library lays them out. */

#define KX_SIGSEGV 11
#define KX_SA_SIGINFO 4
#define KX_RTLD_NEXT ((void *)-1l)
/* ucontext_t on i386: uc_flags, uc_link, uc_stack (3 words), then mcontext's gregs[19];
   REG_TRAPNO is gregs[12]. */
#define KX_GREGS_OFFSET 20
#define KX_REG_TRAPNO 12
#define KX_TRAP_PAGE_FAULT 14

typedef void (*kx_handler)(int, void *, void *);

struct kx_sigaction {
  kx_handler handler;
  unsigned long mask[1024 / (8 * sizeof(unsigned long))];
  int flags;
  void (*restorer)(void);
};

extern void *dlsym(void *handle, const char *name);

static int (*real_sigaction)(int, const struct kx_sigaction *, struct kx_sigaction *);
static kx_handler wine_segv_handler;

static void segv_with_trapno(int sig, void *info, void *context) {
  int *gregs = (int *)((char *)context + KX_GREGS_OFFSET);
  if (gregs[KX_REG_TRAPNO] == -1) gregs[KX_REG_TRAPNO] = KX_TRAP_PAGE_FAULT;
  wine_segv_handler(sig, info, context);
}

int sigaction(int sig, const struct kx_sigaction *act, struct kx_sigaction *old) {
  if (!real_sigaction) real_sigaction = dlsym(KX_RTLD_NEXT, "sigaction");
  if (sig == KX_SIGSEGV && act && (act->flags & KX_SA_SIGINFO) && act->handler != segv_with_trapno) {
    struct kx_sigaction wrapped = *act;
    int ret;
    kx_handler previous = wine_segv_handler;
    wine_segv_handler = act->handler;
    wrapped.handler = segv_with_trapno;
    ret = real_sigaction(sig, &wrapped, old);
    /* Whoever asks what was there gets the handler it installed, not the wrapper. */
    if (ret == 0 && old && old->handler == segv_with_trapno) old->handler = previous;
    return ret;
  }
  return real_sigaction(sig, act, old);
}
