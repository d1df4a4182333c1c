/*
 * Runs a step off this thread while answering sent messages, brings its exception back, and builds
 * the error for a folder that did not answer.
 */
#include "plugin/EditorThread.h"

#include "base/TextFormat.h"
#include "platform/Locale.h"

#include <exception>

namespace marigold::plugin {

EInOutError NotAnsweringError(std::u16string_view Path, uint32_t TimeoutMs) {
  // Rounded up: 5000 ms gives 5 seconds, 5001 gives 6.
  const std::u16string Seconds = Decimal(static_cast<int64_t>((TimeoutMs + 999) / 1000));
  std::u16string Text =
      platform::UserInterfaceIsJapanese()
          ? u"設定ファイルのあるフォルダーが " + Seconds +
                u" 秒待っても応答しないため、中止しました。ネットワークやドライブの接続を確かめてか"
                u"ら、もう一度実行してください。"
          : u"The folder of the settings file did not answer within " + Seconds +
                u" seconds, so the command stopped. Check the network or drive connection, then "
                u"try again.";
  return EInOutError(Text + u"\r\n\r\n" + std::u16string(Path));
}

void RunAnsweringUntil(std::u16string_view Path, uint32_t TimeoutMs, std::function<void()> Step,
                       const std::function<bool()>& GiveUp, const platform::WorkStarter& Start) {
  // Shared, not local, because after a give-up this function has returned while Step still runs.
  const auto Error = std::make_shared<std::exception_ptr>();
  platform::BackgroundWork Work(
      [Error, Step = std::move(Step)] {
        try {
          Step();
        } catch (...) {
          *Error = std::current_exception();
        }
      },
      Start);
  // After GiveUp declines, the second wait has no bound, so Error is read only once Step has
  // ended.
  if (!Work.WaitAnswering(TimeoutMs)) {
    if (GiveUp())
      throw NotAnsweringError(Path, TimeoutMs);
    (void)Work.WaitAnswering(platform::WaitWithoutBound);
  }
  if (*Error)
    std::rethrow_exception(*Error);
}

} // namespace marigold::plugin
