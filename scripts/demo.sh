#!/usr/bin/env bash
# Builds the launcher and starts it on a small demo installation made here by the project's own
# code: module programs (shell scripts that report their start), a company register written by
# the table engine, the firm's wallpaper, and a launcher.conf whose drive C: lives in the demo
# folder. Without a display the launcher runs under Xvfb, and a picture of its screen is written
# every 5 seconds to demo/tela.png (DEMO_DIR/tela.png), so that it can be looked at.
#
#   bash scripts/demo.sh                 # demo in ./demo, rebuilt from scratch each time
#   DEMO_DIR=/tmp/demo bash scripts/demo.sh
#   DEMO_COMPANY="SOLMARINO PESCADOS" bash scripts/demo.sh   # also shows the client export
#   DEMO_SECONDS=20 bash scripts/demo.sh # ends the launcher after that many seconds
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEMO=${DEMO_DIR:-$ROOT/demo}
COMPANY=${DEMO_COMPANY:-COMERCIAL DEMONSTRACAO LTDA}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target launcher_app make_demo_install -j "$(nproc)"

rm -rf "$DEMO"
INST="$DEMO/sistema"
mkdir -p "$INST" "$DEMO/c" "$DEMO/config/launcher" "$DEMO/data"
export XDG_CONFIG_HOME="$DEMO/config"
export XDG_DATA_HOME="$DEMO/data"

# Readable by its owner only from the moment it exists: the file may come to hold a mail
# password.
(
  umask 077
  cat > "$XDG_CONFIG_HOME/launcher/launcher.conf" <<CONF
[drives]
C=$DEMO/c

[contact]
phone=(11) 5555-0100
fax=(11) 5555-0101
email=suporte@vordana.com.br
CONF
)

# Module programs: each reports where it was started and with which arguments.
LOG="$DEMO/modulos.log"
for program in XBIL.EXE XAPY.EXE XARC.EXE XBNK.EXE XSTK.EXE XPAY.EXE XCUS.EXE; do
  cat > "$INST/$program" <<SCRIPT
#!/bin/sh
line="\$(date '+%d/%m/%Y %H:%M:%S') $program iniciado em \$(pwd) com \$# argumento(s)"
echo "\$line" >> '$LOG'
echo "\$line" >&2
SCRIPT
  chmod +x "$INST/$program"
done
# The three remote-desktop tools, so that the remote-assistance button is there (without them
# the launcher warns at every start).
for tool in AMMYY.EXE SHOWMYPC.EXE TEAMVIEW.EXE; do
  printf '#!/bin/sh\necho "%s iniciado" >&2\n' "$tool" > "$INST/$tool"
  chmod +x "$INST/$tool"
done
# The DOS version of payables too: its button asks which version to start.
cp "$INST/XAPY.EXE" "$INST/APY.EXE"
sed -i 's/XAPY.EXE iniciado/APY.EXE iniciado/' "$INST/APY.EXE"

QT_QPA_PLATFORM=offscreen ./build/tools/demo_installation/make_demo_install "$INST" "$COMPANY"

LAUNCHER="$ROOT/build/src/app/launcher"
echo "Instalação de demonstração: $INST"
echo "Programas iniciados pelos botões: $LOG"
cd "$INST"
run=("$LAUNCHER")
shot="$DEMO/tela.png"
snapper=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Xvfb keeps its screen in a file of -fbdir (XWD); a PNG of it is made every 5 seconds, through
  # a temporary name so that a viewer never reads half a picture.
  run=(xvfb-run -a -s "-screen 0 1280x800x24 -fbdir $DEMO" "${run[@]}")
  (
    while sleep 5; do
      if [ -f "$DEMO/Xvfb_screen0" ] &&
        xwdtopnm "$DEMO/Xvfb_screen0" 2>/dev/null | pnmtopng >"$shot.tmp" 2>/dev/null; then
        mv -f "$shot.tmp" "$shot"
      fi
    done
  ) &
  snapper=$!
  trap 'kill "$snapper" 2>/dev/null || true' EXIT
  echo "Sem tela: o lançador roda sob Xvfb. Para vê-lo, abra $shot num visualizador de imagens:"
  echo "a tela é gravada ali a cada 5 segundos. Ctrl+C encerra (DEMO_SECONDS=20 encerra sozinho)."
fi
status=0
if [ -z "${DEMO_SECONDS:-}" ]; then
  "${run[@]}" || status=$?
  exit "$status"
fi
# A timed run (a smoke test): the launcher ending by the time limit counts as success.
timeout "$DEMO_SECONDS" "${run[@]}" || status=$?
if [ "$status" = 124 ]; then status=0; fi
exit "$status"
