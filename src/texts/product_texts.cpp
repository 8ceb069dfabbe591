/*
 * Turns a list of text names and Portuguese words into the table that the shell looks its texts up
 * in, entirely while compiling. The list is checked as it is copied, so a table that reaches the
 * program has words in each of its places. Words holding {} are stored as they stand; nothing is
 * filled in here. After that there is one constant table, and product_texts hands out a reference
 * to it.
 */
#include "texts/product_texts.hpp"

#include <algorithm>
#include <utility>

namespace pravela::texts {
namespace {

using shell::Text;

// Listed by name rather than by place, so that a text added to the shell and missing here, or a
// name given twice, stops the build.
constexpr std::pair<Text, std::string_view> kWords[] = {
    {Text::PanelFailedHeading, "Não foi possível abrir o painel"},
    {Text::PanelUnsafeHeading, "A conexão com o painel não é segura"},
    {Text::PanelNotOpened, "o painel não será aberto"},
    {Text::PageFailedHeading, "Não foi possível abrir a página"},
    {Text::PageUnsafeHeading, "A conexão com a página não é segura"},
    {Text::PageNotOpened, "a página não será aberta"},
    {Text::FailureRefused,
     "O servidor {} recusou a conexão. Ele pode estar fora do ar ou em manutenção."},
    {Text::FailureNameNotResolved,
     "O endereço {} não foi encontrado. Verifique a sua conexão com a internet."},
    {Text::FailureTimedOut, "O servidor {} demorou demais para responder."},
    {Text::FailureNetworkDown, "Sem conexão com a internet. Verifique a sua rede."},
    {Text::FailureConnectionLost, "A conexão com {} foi interrompida antes da resposta."},
    {Text::FailureCertificate,
     "Não foi possível confirmar a identidade de {}: o certificado do site não é válido. Para "
     "proteger os seus dados, {} enquanto isso não for corrigido."},
    {Text::FailureOther, "Ocorreu um erro de rede ao acessar {}."},
    {Text::FailureRetry, "Tentar novamente"},
    {Text::FailureWayBack, "Voltar ao painel"},
    {Text::DialogSomePageSays, "Uma página diz"},
    {Text::DialogSiteSays, "{} diz"},
    {Text::DialogAccept, "OK"},
    {Text::DialogCancel, "Cancelar"},
    {Text::LeavePageQuestion,
     "Deseja sair desta página? As alterações que você fez podem não ser salvas."},
    {Text::LeavePageAccept, "Sair da página"},
    {Text::LeavePageStay, "Ficar"},
    {Text::PermissionTitle, "Permissão do site"},
    {Text::PermissionQuestion, "{} quer {}."},
    {Text::PermissionKept,
     "A resposta fica guardada para este site. Para mudá-la, escolha \"Permissões dos sites…\" "
     "no menu do ícone na bandeja."},
    {Text::PermissionAllow, "Permitir"},
    {Text::PermissionDeny, "Bloquear"},
    {Text::WishGeolocation, "saber a sua localização"},
    {Text::WishNotifications, "mostrar notificações"},
    {Text::WishCamera, "usar a sua câmera"},
    {Text::WishMicrophone, "usar o seu microfone"},
    {Text::WishCameraAndMicrophone, "usar a sua câmera e o seu microfone"},
    {Text::WishClipboardRead, "ler o que você copiou para a área de transferência"},
    {Text::WishScreenCapture, "ver e gravar a sua tela"},
    {Text::WishProtectedMedia, "tocar conteúdo protegido"},
    {Text::WishDeviceList, "ver a lista de câmeras e microfones do computador"},
    {Text::KindGeolocation, "Localização"},
    {Text::KindNotifications, "Notificações"},
    {Text::KindCamera, "Câmera"},
    {Text::KindMicrophone, "Microfone"},
    {Text::KindCameraAndMicrophone, "Câmera e microfone"},
    {Text::KindClipboardRead, "Área de transferência"},
    {Text::KindScreenCapture, "Captura da tela"},
    {Text::KindProtectedMedia, "Conteúdo protegido"},
    {Text::KindDeviceList, "Lista de câmeras e microfones"},
    {Text::SiteSettingsTitle, "Permissões dos sites"},
    {Text::SiteSettingsIntro,
     "As respostas que você deu aos pedidos dos sites ficam guardadas aqui. Mude uma resposta ou "
     "esqueça-a: o site perguntará de novo no próximo pedido."},
    {Text::SiteSettingsNothingKept,
     "Nenhuma resposta guardada: nenhum site pediu permissão ainda."},
    {Text::SiteSettingsSite, "Site"},
    {Text::SiteSettingsKind, "Permissão"},
    {Text::SiteSettingsAnswer, "Resposta"},
    {Text::SiteSettingsForget, "Esquecer"},
    {Text::SiteSettingsClose, "_Fechar"},
    {Text::MenuOpenLink, "Abrir link"},
    {Text::MenuBack, "Voltar"},
    {Text::MenuForward, "Avançar"},
    {Text::MenuStop, "Parar"},
    {Text::MenuReload, "Recarregar"},
    {Text::MenuCopyLinkAddress, "Copiar endereço do link"},
    {Text::MenuCopyImage, "Copiar imagem"},
    {Text::MenuCopyImageAddress, "Copiar endereço da imagem"},
    {Text::MenuCopyVideoAddress, "Copiar endereço do vídeo"},
    {Text::MenuCopyAudioAddress, "Copiar endereço do áudio"},
    {Text::MenuPlay, "Reproduzir"},
    {Text::MenuPause, "Pausar"},
    {Text::MenuMute, "Sem som"},
    {Text::MenuShowControls, "Mostrar controles"},
    {Text::MenuLoop, "Repetir"},
    {Text::MenuVideoFullScreen, "Tela cheia"},
    {Text::MenuCut, "Recortar"},
    {Text::MenuCopy, "Copiar"},
    {Text::MenuPaste, "Colar"},
    {Text::MenuPasteAsPlainText, "Colar como texto simples"},
    {Text::MenuDelete, "Excluir"},
    {Text::MenuSelectAll, "Selecionar tudo"},
    {Text::MenuInsertEmoji, "Inserir emoji"},
    {Text::MenuInputMethods, "Métodos de entrada"},
    {Text::MenuUnicodeControl, "Inserir caractere de controle Unicode"},
    {Text::MenuNoGuessesFound, "Nenhuma sugestão"},
    {Text::MenuIgnoreSpelling, "Ignorar ortografia"},
    {Text::MenuLearnSpelling, "Adicionar ao dicionário"},
    {Text::MenuIgnoreGrammar, "Ignorar gramática"},
    {Text::MenuFonts, "Fonte"},
    {Text::MenuBold, "Negrito"},
    {Text::MenuItalic, "Itálico"},
    {Text::MenuUnderline, "Sublinhado"},
    {Text::MenuOutline, "Contorno"},
    {Text::MenuInspectElement, "Inspecionar elemento"},
    {Text::FindPlaceholder, "Localizar na página"},
    {Text::FindPrevious, "Resultado anterior (Shift+Enter)"},
    {Text::FindNext, "Próximo resultado (Enter)"},
    {Text::FindClose, "Fechar (Esc)"},
    {Text::FindNoMatch, "Nenhum resultado"},
    {Text::FindOneMatch, "1 resultado"},
    {Text::FindMatches, "{} resultados"},
    {Text::FindTooMany, "mais de {} resultados"},
    {Text::NoWebRuntime,
     "o runtime WebView2 não está instalado; instale o Microsoft Edge WebView2 Runtime"},
};

// Being consteval, this runs in the compiler and nowhere else. A throw that is reached makes the
// call something other than a constant expression, which is a compile error, so the strings below
// are messages for whoever builds the program and are never thrown while it runs. The table starts
// with empty views, and an empty view is the sign of a place not yet filled; that is why real
// words may not be empty.
consteval shell::TextTable table_of_words() {
  shell::TextTable table{};
  for (const auto& [id, words] : kWords) {
    // The enum's numeric value is the index, so the order of kWords has no effect on the table.
    // The reference matters: the assignment below must write into the table and not into a copy of
    // the view.
    std::string_view& place = table[static_cast<std::size_t>(id)];
    // Two mistakes are caught before the place is written. If MenuCopy were listed a second time,
    // its place would already hold "Copiar" and the first half would be true. The second half
    // refuses empty words at once: without it, an empty entry followed by a proper one for the
    // same name would pass unnoticed, because the place would still look unfilled.
    if (!place.empty() || words.empty()) throw "a text is given twice or given empty";
    place = words;
  }
  // Finds the names that kWords leaves out. The loop above sees just the names that are listed, so
  // a name without an entry shows up only here, as a view that is still empty. This has to come
  // after the whole list has been copied, since until then places are empty for good reason.
  if (std::ranges::any_of(table, [](std::string_view words) { return words.empty(); })) {
    throw "a text the shell can show has no words here";
  }
  return table;
}

// Declaring the table constexpr has it finished before the program starts, with no initialization
// order to mind. The views in it point at string literals, which last as long as the program does.
constexpr shell::TextTable kTable = table_of_words();

}  // namespace

// The reference stays valid for the whole run, and the table is constant, so threads may read it
// at the same time without a lock.
const shell::TextTable& product_texts() {
  return kTable;
}

}  // namespace pravela::texts
